#include "CropFlow.h"
#include "CropController.h"
#include "document/DocumentSession.h"

#include "core/images/SxImage.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/controls/SxImageButton.h"

GenericAppCrop::GenericAppCrop (DocumentSession& s, Host& o)  : session (s), owner (o) {}

GenericAppCrop::~GenericAppCrop()
{
    // The main component deletes its children (the box among them) before its members.
    if (callOut != nullptr)
        callOut->closeCallback = nullptr;

    delete panel;
}

//==============================================================================
juce::Rectangle<int> GenericAppCrop::pixelArea (int w, int h, SxRect r)
{
    if (w <= 0 || h <= 0)
        return {};

    r.left = juce::jlimit (0.0f, 1.0f, r.left);
    r.top = juce::jlimit (0.0f, 1.0f, r.top);
    r.right = juce::jlimit (0.0f, 1.0f, r.right);
    r.bottom = juce::jlimit (0.0f, 1.0f, r.bottom);

    // Truncated as the fractions give them, after a thousandth of a pixel for the
    // fractions' own rounding: 0.9 - 0.1 of 3000 pixels is 2400 pixels, not 2399.
    auto pixels = [] (double fraction, int side)    { return (int) (fraction * side + 1.0e-3); };
    const int x = juce::jlimit (0, w - 1, pixels (r.left, w));
    const int y = juce::jlimit (0, h - 1, pixels (r.top, h));
    const int cw = juce::jlimit (1, w - x, pixels ((double) r.right - r.left, w));
    const int ch = juce::jlimit (1, h - y, pixels ((double) r.bottom - r.top, h));
    return { x, y, cw, ch };
}

SxImageRgbaBytes* GenericAppCrop::cropImage (const SxImageRgbaBytes& picture, SxRect relative)
{
    if (picture.isNull())
        return nullptr;

    const auto area = pixelArea (picture.width, picture.height, relative);
    auto* result = SxImageRgbaBytes::create (area.getWidth(), area.getHeight());

    if (result != nullptr)
        result->copyRect (picture, SxRect ((float) area.getX(), (float) area.getY(), (float) area.getRight() - 1.0f,
                                           (float) area.getBottom() - 1.0f), 0.0f, 0.0f);

    return result;
}

//==============================================================================
bool GenericAppCrop::dispatch (juce::Component* sender)
{
    if (sender == nullptr)
        return false;

    if (sender == owner.getCropButton())
    {
        open();
        return true;
    }

    if (panel != nullptr && sender == panel->getApplyButton())
    {
        apply();
        return true;
    }

    if (callOut != nullptr && sender == callOut.getComponent())
    {
        close();
        return true;
    }

    return false;
}

void GenericAppCrop::open()
{
    if (panel != nullptr || session.fullSizeImage == nullptr)
        return;

    // Every crop starts from the unedited photograph: the copy kept in memory when its
    // swap file could not be written, else the swap file. Without either (the file gone
    // or damaged since) there is nothing to crop from: the document stays as it is.
    unedited = session.getUneditedPhotograph();

    if (unedited == nullptr)
    {
        owner.reportCropError ("Cannot Crop", "The unedited photograph could not be read back from \""
                                                 + juce::String (DocumentSession::uneditedSwapFileName) + "\", so it cannot be cropped. "
                                                 "Open the photograph again to crop it.");
        return;
    }

    auto* window = owner.getCropParent().getTopLevelComponent();
    const int side = CropController::sideFor (window->getWidth(), window->getHeight());
    panel = new CropController (unedited.get(), &owner.getCropControlTarget());
    panel->setSize (side, side);
    panel->buildUI();

    if (! rect.isEmpty())
        panel->setCropRect (rect, shape);

    auto* button = owner.getCropButton();
    const auto target = button != nullptr ? button->getBounds() : juce::Rectangle<int>();
    callOut = new SxCallOutBox (panel, target, &owner.getCropParent(), false);
    callOut->closeCallback = &owner.getCropControlTarget();
    owner.enterCropOverlay (callOut);
    panel->grabKeyboardFocus();
}

void GenericAppCrop::apply()
{
    if (panel == nullptr || unedited == nullptr)
        return;

    // In layer mode a crop starts the layers again: the user says so first.
    if (owner.cropStartsLayersAgain()
         && ! juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Crop Image?",
                                                  "This will clear your layers back to the defaults"))
    {
        if (callOut != nullptr)
            callOut->mouseUpWhenModal();

        return;
    }

    owner.settleBeforeCrop();

    rect = panel->getCropRect (shape);
    std::unique_ptr<SxImageRgbaBytes> cropped (cropImage (*unedited, rect));

    if (cropped == nullptr)
    {
        owner.reportCropError ("Cannot Crop", "There is not enough memory to crop the photograph.");
        return;
    }

    // The working image is made anew from this (the view lets go of the old one first).
    session.fullSizeImage = std::move (cropped);
    unedited.reset();

    if (callOut != nullptr)
        callOut->mouseUpWhenModal();     // leaves the overlay and reports the box: close()

    // The swap file keeps the unedited photograph for the next crop. The fresh document
    // counts its opened state as saved, but the cut picture is not saved anywhere yet.
    owner.startCroppedDocument();
    session.markPixelsChanged();
}

void GenericAppCrop::close()
{
    unedited.reset();
    disposeLater();
}

void GenericAppCrop::disposeLater()
{
    juce::Component::SafePointer<juce::Component> box (callOut.getComponent()), content (panel);
    callOut = nullptr;
    panel = nullptr;

    if (box != nullptr)
        box->setVisible (false);

    juce::MessageManager::callAsync ([box, content]
    {
        delete box.getComponent();
        delete content.getComponent();
    });
}

void GenericAppCrop::forget() noexcept
{
    rect = SxRect (0, 0, 0, 0);
    shape = 0;
}
