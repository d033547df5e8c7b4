/*
 * Draws a busy spinner, puts it with a status title in a busy box, and runs a worker thread behind
 * that box while the message thread waits in a nested modal loop. ThreadedActivityWindow creates
 * the box and shows it modally in the host's document view. runThread then starts the worker, a 50
 * ms timer and the spinner. Each tick copies the status message, which the worker sets under the
 * lock, into the title. Once the worker has ended, a tick leaves the overlay, and that ends the
 * modal loop. The spinner turns by changing its component transform, not by redrawing its picture.
 */
#include "SxActivityWindow.h"

#include "SxToolkitHost.h"
#include "SxUiImages.h"
#include "toolkit/controls/SxImageComponent.h"

#include <iostream>

namespace
{
    // Side of both square pictures in px; the busy box shows the spinner at 100 x 100, so paint
    // scales them down.
    constexpr int spinnerImageSize = 130;
    constexpr int numSpokes = 12;

    /** Twelve rounded spokes; in the turning picture they fade from the leading spoke
        (straight up) backwards, so the turn reads as motion. */
    juce::Image drawSpinner (bool turning)
    {
        juce::Image image (juce::Image::ARGB, spinnerImageSize, spinnerImageSize, true);
        juce::Graphics g (image);
        const float centre = spinnerImageSize * 0.5f;
        const float inner = 30.0f, outer = 58.0f, thickness = 11.0f;

        for (int i = 0; i < numSpokes; ++i)
        {
            const float angle = juce::MathConstants<float>::twoPi * (float) i / (float) numSpokes;
            juce::Path spoke;
            // Each spoke is a rounded bar from 58 to 30 px above the origin, 28 px long and 11
            // wide. It is rotated by i twelfths of a turn and then moved to the image centre at
            // 65, 65.
            spoke.addRoundedRectangle (-thickness * 0.5f, -outer, thickness, outer - inner, thickness * 0.5f);
            spoke.applyTransform (juce::AffineTransform::rotation (angle).translated (centre, centre));

            // Spoke 0 leads; the turn is clockwise, so the ones behind it fade.
            const float share = turning ? (float) ((numSpokes - i) % numSpokes) / (float) numSpokes : 0.0f;
            // In the turning picture, share is (12 - i) % 12 / 12, so spoke 1 gets alpha 0.15 +
            // 0.75 × 1/12 ≈ 0.21 and spoke 11 gets ≈ 0.84; spoke 0 is forced to 1. In the still
            // picture every spoke has the same grey at 0.55.
            const auto colour = turning ? juce::Colour (78, 191, 208).interpolatedWith (juce::Colour (250, 250, 250), 0.25f)
                                                      .withAlpha (i == 0 ? 1.0f : 0.15f + 0.75f * (1.0f - share))
                                        : juce::Colour (200, 200, 200).withAlpha (0.55f);

            g.setColour (colour);
            g.fillPath (spoke);
        }

        return image;
    }

    // The host's document view, or null when there is no host.
    juce::Component* documentView()
    {
        auto* host = SxToolkitHost::getInstance();
        return host != nullptr ? host->getDocumentView() : nullptr;
    }
}

//==============================================================================
juce::Image ActivityIndicator::getTurningImage()
{
    // Function-local static, so the picture is drawn on the first call only and reused by every
    // later indicator.
    static const juce::Image image = drawSpinner (true);
    return image;
}

juce::Image ActivityIndicator::getStillImage()
{
    static const juce::Image image = drawSpinner (false);
    return image;
}

ActivityIndicator::ActivityIndicator()
    : turningImage (getTurningImage()), stillImage (getStillImage())
{
}

ActivityIndicator::~ActivityIndicator()
{
    stopTimer();
}

void ActivityIndicator::start()
{
    // Only resets the counter; the first tick, 50 ms later, shows step 0.
    step = 0;
    startTimer (50);
}

void ActivityIndicator::stop()
{
    stopTimer();
}

void ActivityIndicator::setStill (bool shouldBeStill)
{
    still = shouldBeStill;
    repaint();
}

void ActivityIndicator::showStep (int newStep)
{
    // The pivot is the centre of the bounds in parent coordinates, because a component transform
    // works in its parent's space. The transform moves that centre to the origin, rotates it, and
    // moves it back; steps 0..15 make one full turn.
    const auto b = getBounds();
    const float cx = (float) b.getX() + (float) b.getWidth() / 2.0f;
    const float cy = (float) b.getY() + (float) b.getHeight() / 2.0f;
    setTransform (juce::AffineTransform::translation (-cx, -cy)
                      .rotated ((float) newStep * 0.3926991f)
                      .translated (cx, cy));
}

void ActivityIndicator::timerCallback()
{
    // While still, ticks keep coming but the rotation stays where it was.
    if (still)
        return;

    showStep (step);
    // Wraps after 15, so the steps run 0, 1, ..., 15, 0.
    step = step >= 15 ? 0 : step + 1;
}

void ActivityIndicator::paint (juce::Graphics& g)
{
    const auto& image = still ? stillImage : turningImage;
    // Stretches the 130 px picture over whatever size the indicator has.
    g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

//==============================================================================
SxActivityContainer::SxActivityContainer()
    : SxComponent ({})
{
    // The box takes the half size of its background image, and the background then fills the box
    // through its relative bounds expression.
    const auto size = SxUiImages::getHalfSize ("activity-window2");
    setSize (size.getWidth(), size.getHeight());

    auto* background = new SxImageComponent ({});
    background->setImage (SxUiImages::get ("activity-window2"));
    background->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (background);
    background->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

    titleLabel = new juce::Label ("SxActivityContainerTitleLabel", {});
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    addAndMakeVisible (titleLabel);
    titleLabel->setSize (300, 23);
    // Title centred horizontally at 80 % of the height, below the spinner.
    titleLabel->setCentreRelative (0.5f, 0.8f);
    titleLabel->setJustificationType (juce::Justification::centred);

    spinner = new ActivityIndicator();
    addAndMakeVisible (spinner);
    spinner->setBounds (65, 15, 100, 100);
}

void SxActivityContainer::setMessage (juce::String text)     { titleLabel->setText (text, juce::sendNotification); }
juce::String SxActivityContainer::getMessage() const         { return titleLabel->getText(); }
void SxActivityContainer::startSpinner()                     { spinner->start(); }
void SxActivityContainer::stopSpinner()                      { spinner->stop(); }
void SxActivityContainer::setSpinnerImage (bool still)       { spinner->setStill (still); }
void SxActivityContainer::showSpinner()                      { spinner->setVisible (true); }
void SxActivityContainer::hideSpinner()                      { spinner->setVisible (false); }

//==============================================================================
ThreadedActivityWindow::ThreadedActivityWindow (juce::String text, int timeoutMs)
    : juce::Thread ("Activity Window"), stopTimeoutMs (timeoutMs)
{
    container = new SxActivityContainer();
    auto* host = SxToolkitHost::getInstance();

    // Any other activity overlay of the host is hidden first, so only this box shows.
    if (host != nullptr)
        host->hideActivityOverlay();

    if (auto* view = documentView())
    {
        // Without a document view the box is created but added to no parent.
        view->addAndMakeVisible (container);
        container->setCentreRelative (0.5f, 0.5f);
    }

    message = text;
    container->setMessage (message);

    // Entered as modal through the host, so runModalLoop in runThread has a modal component to
    // wait on.
    if (host != nullptr)
        host->enterModalOverlay (container, true);
}

ThreadedActivityWindow::~ThreadedActivityWindow()
{
    // The timer stops first so no tick touches the box during teardown. The worker is stopped
    // before the box it reports to is deleted, and the overlay is left while the box still exists.
    stopTimer();
    stopWorker();
    leaveOverlay();
    delete container;
}

juce::Thread::Priority ThreadedActivityWindow::priorityFor (int priority) noexcept
{
    // E.g. 5 → normal, 7 → high, 10 → highest, and 1 or any negative value → background.
    if (priority >= 8)  return juce::Thread::Priority::highest;
    if (priority >= 6)  return juce::Thread::Priority::high;
    if (priority >= 4)  return juce::Thread::Priority::normal;
    if (priority >= 2)  return juce::Thread::Priority::low;
    return juce::Thread::Priority::background;
}

bool ThreadedActivityWindow::startActivityThread (int priority)
{
    // Records whether the worker was launched; runThread needs this to tell a finished worker from
    // one that never ran.
    started = startThread (priorityFor (priority));
    return started;
}

bool ThreadedActivityWindow::startActivityThread()
{
    started = startThread();
    return started;
}

bool ThreadedActivityWindow::runThread (int priority)
{
    startActivityThread (priority);
    startTimer (50);
    container->startSpinner();

    {
        const juce::ScopedLock sl (lock);
        container->setMessage (message);
    }

    // Blocks until the overlay is left, normally by timerCallback once the worker has ended.
    const int result = container->runModalLoop();

    // Not running now means it ended before any stop was asked for.
    const bool endedByItself = started && ! isThreadRunning();

    // Stops whatever is still running when the loop ended for another reason; stopWorker waits for
    // the worker.
    stopTimer();
    stopWorker();
    container->stopSpinner();
    container->setVisible (false);
    leaveOverlay();

    // Example: the worker finished and the loop returned 1 → true. If the worker was still running
    // when the loop ended → false, even though it is stopped afterwards.
    return result != 0 && endedByItself;
}

void ThreadedActivityWindow::setStatusMessage (juce::String text)
{
    // Also stores the text, so the next timer tick does not put an older message back.
    message = text;
    container->setMessage (text);
}

void ThreadedActivityWindow::setStatusMessageFromThread (juce::String text)
{
    const juce::ScopedLock sl (lock);
    // Only the shared string changes here; components are touched only by the timer on the message
    // thread.
    message = text;
}

void ThreadedActivityWindow::timerCallback()
{
    // While the worker runs, each tick only mirrors the latest message.
    if (isThreadRunning())
    {
        const juce::ScopedLock sl (lock);
        container->setMessage (message);
        return;
    }

    {
        // The worker's last message is shown once more before the box is hidden.
        const juce::ScopedLock sl (lock);
        container->setMessage (message);
    }

    container->stopSpinner();
    // Leaving the overlay ends the nested loop in runThread.
    leaveOverlay();
    container->setVisible (false);
    stopTimer();
}

void ThreadedActivityWindow::stopWorker()
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();

    // The time-out only decides when the warning is printed; the second wait has no limit.
    if (! waitForThreadToExit (stopTimeoutMs))
    {
        std::cerr << "Activity Window: the worker did not stop within " << stopTimeoutMs
                  << " ms; waiting for it to finish" << std::endl;
        waitForThreadToExit (-1);
    }
}

void ThreadedActivityWindow::leaveOverlay()
{
    // Reached from the timer, runThread and the destructor; the modal check makes the later calls
    // do nothing.
    if (container == nullptr || ! container->isCurrentlyModal (false))
        return;

    if (auto* host = SxToolkitHost::getInstance())
        host->exitModalOverlay (container);
    else
        container->exitModalState (1);
}
