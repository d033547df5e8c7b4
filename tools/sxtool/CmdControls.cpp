/*
 * Slider and button checks driven from the command line. slider-text, slider-parse and slider-bind
 * give a bare slider a range and report its text conversions and what it writes to bound float and
 * byte values. The snapshot commands each open a ControlScene, which installs itself as the
 * toolkit host and serves interface art from the resource store while hiding any names given with
 * --missing, then build one control, save it as an image and print the layout of its parts. Each
 * scene is removed again from the host and image provider when its snapshot function returns.
 */
#include "SxToolSnapshot.h"

#include "core/resources/SxResourceStore.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxColorButton.h"
#include "toolkit/controls/SxLabelSlider.h"
#include "toolkit/controls/SxRoundRectangleButton.h"
#include "toolkit/controls/SxThreeImageButton.h"
#include "toolkit/controls/SxToolHoldingComponent.h"

#include <cmath>
#include <iomanip>
#include <sstream>

/*  Checks of the slider family and the image buttons from outside: the slider's
    text conversions and bindings, and offscreen snapshots of the controls. */
namespace sxtool
{
    namespace
    {
        // The largest width or height a snapshot option may ask for.
        constexpr int maxSide = 8192;

        bool parseDouble (const juce::String& text, double& out)
        {
            const auto t = text.trim();

            // The character filter and the digit test reject text such as "abc" or "e" before
            // conversion; the length cap keeps any one number short.
            if (t.isEmpty() || t.length() > 64 || ! t.containsOnly ("0123456789.-+eE")
                 || ! t.containsAnyOf ("0123456789"))
                return false;

            out = t.getDoubleValue();
            // Values that overflow to infinity, such as 1e999, are refused.
            return std::isfinite (out);
        }

        std::string numberText (double v, int maxDigits)
        {
            // Whole numbers below 1e15 print with no decimals, so 3.0 becomes "3".
            if (v == std::floor (v) && std::abs (v) < 1.0e15)
                return std::to_string ((long long) v);

            // The shortest form that reads back to the same value, up to maxDigits.
            for (int digits = 1; digits <= maxDigits; ++digits)
            {
                std::ostringstream s;
                s << std::setprecision (digits) << v;

                // Above nine digits the text must read back as the same double; otherwise as the
                // same float, so a float of 0.1 prints "0.1" at one digit, not its full double
                // expansion.
                if (maxDigits > 9 ? std::stod (s.str()) == v : (float) std::stod (s.str()) == (float) v)
                    return s.str();
            }

            // Reached only when no shorter form reads back exactly.
            std::ostringstream s;
            s << std::setprecision (maxDigits) << v;
            return s.str();
        }

        /** MIN MAX from the first two arguments into a slider; false with a message. */
        bool setUpRange (const Args& a, size_t needed, const char* usage, SxSliderBase& slider, juce::String& error)
        {
            double lo = 0, hi = 0;

            // Sets the message and returns false through the comma operator; needed counts MIN and
            // MAX as well as the arguments after them.
            if (a.size() < needed)
                return (error = juce::String ("usage: ") + usage), false;

            if (! parseDouble (a[0], lo) || ! parseDouble (a[1], hi))
                return (error = "MIN and MAX must be numbers"), false;

            // Equal bounds are refused as well as reversed ones.
            if (lo >= hi)
                return (error = "MIN must be below MAX"), false;

            slider.setRange (lo, hi);
            return true;
        }

        const char* textUsage = "slider-text MIN MAX VALUE [SUFFIX]";
        const char* parseUsage = "slider-parse MIN MAX TEXT [SUFFIX]";
        const char* bindUsage = "slider-bind MIN MAX VALUE";
    }

    static SxToolCommand sliderText ("slider-text", textUsage, [] (const Args& a)
    {
        // Each command builds its own slider, so no state carries over between runs.
        SxSliderBase slider ("slider");
        juce::String error;
        double value = 0;

        if (! setUpRange (a, 3, textUsage, slider, error))
            return fail (error);

        if (! parseDouble (a[2], value))
            return fail ("VALUE must be a number");

        // The suffix is optional and is set only after the range.
        if (a.size() > 3)
            slider.setTextValueSuffix (a[3]);

        print ("text", slider.getTextFromValue (value));
        return 0;
    });

    static SxToolCommand sliderParse ("slider-parse", parseUsage, [] (const Args& a)
    {
        SxSliderBase slider ("slider");
        juce::String error;

        if (! setUpRange (a, 3, parseUsage, slider, error))
            return fail (error);

        if (a.size() > 3)
            slider.setTextValueSuffix (a[3]);

        std::ostringstream s;
        // Printed with 17 significant digits, so the parsed double is shown in full.
        s << std::setprecision (17) << slider.getValueFromText (a[2]);
        print ("value", s.str());
        return 0;
    });

    static SxToolCommand sliderBind ("slider-bind", bindUsage, [] (const Args& a)
    {
        SxSliderBase slider ("slider");
        juce::String error;
        double value = 0;

        if (! setUpRange (a, 3, bindUsage, slider, error))
            return fail (error);

        if (! parseDouble (a[2], value))
            return fail ("VALUE must be a number");

        // Both bindings start at zero, so any other printed value came from the slider.
        float boundFloat = 0.0f;
        juce::uint8 boundByte = 0;
        slider.setByteValuePointer (&boundByte);
        slider.setValuePointer (&boundFloat);    // keeps the byte binding

        // Start away from VALUE so the change is reported.
        slider.setValue (slider.getMinimum() == value ? slider.getMaximum() : slider.getMinimum(),
                         juce::dontSendNotification);
        // The synchronous notification pushes VALUE into both bound variables before the next
        // lines read them.
        slider.setValue (value, juce::sendNotificationSync);
        // Nine digits suffice for a float, so the bound value prints in its shortest exact form.
        print ("float", numberText (boundFloat, 9));
        print ("byte", juce::String ((int) boundByte));

        // Moves the slider off without notifying, so the value printed next can only come from
        // refreshFromValuePointer reading the bindings back.
        slider.setValue (slider.getMinimum() == boundByte ? slider.getMaximum() : slider.getMinimum(),
                         juce::dontSendNotification);
        slider.refreshFromValuePointer();
        // Seventeen digits show the read-back value as a full double.
        print ("shown", numberText (slider.getValue(), 17));
        return 0;
    });

    //==============================================================================
    namespace
    {
        /** The main component the value popups belong to, and the interface art: the
            embedded images, any registered with --images, minus the --missing ones. */
        struct ControlScene  : SxToolkitHost
        {
            // Installs itself as the toolkit host at construction and removes itself, with its
            // image provider, at destruction, so each snapshot function opens exactly one scene at
            // its start.
            explicit ControlScene (const SnapshotOptions& o)
            {
                SxToolkitHost::setInstance (this);
                main.setSize (800, 600);

                // --missing is a comma list; blanks around each name are trimmed.
                for (auto& name : juce::StringArray::fromTokens (o.get ("--missing"), ",", {}))
                    missing.add (name.trim());

                // Undecodable bytes hide a registered picture as well.
                for (auto& name : missing)
                    SxUiImages::registerImage (name, juce::MemoryBlock ("-", 1));

                // Captures this; the destructor clears the provider before the scene goes.
                SxUiImages::setProvider ([this] (const juce::String& name, const void*& data, size_t& size)
                {
                    // A missing name is reported absent even when the store holds it.
                    if (missing.contains (name))
                        return false;

                    auto& store = SxResourceStore::getInstance();
                    // A negative index means the store has no image of that name.
                    const int index = store.indexOf (name);

                    if (index < 0)
                        return false;

                    // The store keeps data and sizes in parallel arrays sharing one index.
                    data = store.getData()[(size_t) index];
                    size = (size_t) store.getSizes()[(size_t) index];
                    return true;
                });
            }

            ~ControlScene() override
            {
                SxUiImages::setProvider (nullptr);
                SxToolkitHost::setInstance (nullptr);
            }

            // Both the main component and the main window are the same 800 × 600 component.
            juce::Component* getMainComponent() override                { return &main; }
            juce::Component* getMainWindow() override                   { return &main; }
            // Modal overlays are ignored and alert sounds are off, so nothing shows outside the
            // snapshot.
            void enterModalOverlay (juce::Component*, bool) override    {}
            void exitModalOverlay (juce::Component*) override           {}
            bool isAlertSoundEnabled() const override                   { return false; }

            juce::Component main;
            juce::StringArray missing;
        };

        bool side (const SnapshotOptions& o, const char* key, int& out)
        {
            // Absent, non-numeric or out-of-range values all fail.
            return parseInt (o.get (key), out) && out >= 1 && out <= maxSide;
        }

        juce::String rect (juce::Rectangle<int> r)
        {
            // Prints as "x y width height", for example "0 0 120 44".
            return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
                 + juce::String (r.getHeight());
        }

        /** --value V into the slider, when given; false when it is not a number. */
        bool applyValue (const SnapshotOptions& o, juce::Slider& slider)
        {
            // count tells an absent --value, which leaves the slider alone, from a given one,
            // which must parse.
            if (o.values.count ("--value") == 0)
                return true;

            double v = 0;

            if (! parseDouble (o.get ("--value"), v))
                return false;

            // Set without notification, so no bound value or listener sees it.
            slider.setValue (v, juce::dontSendNotification);
            return true;
        }

        bool parseColour (const juce::String& text, juce::Colour& out)
        {
            std::vector<int> c;

            if (! parseIntList (text, 4, c))
                return false;

            // Each of the four values must fit in a byte.
            for (int v : c)
                if (v < 0 || v > 255)
                    return false;

            out = juce::Colour ((juce::uint8) c[0], (juce::uint8) c[1], (juce::uint8) c[2], (juce::uint8) c[3]);
            return true;
        }

        /** Hover or press forced on a button, as the mouse would. */
        void applyButtonState (const SnapshotOptions& o, juce::Button& button)
        {
            // --pressed wins when both flags are given.
            if (o.has ("--pressed"))
                button.setState (juce::Button::buttonDown);
            else if (o.has ("--hover"))
                button.setState (juce::Button::buttonOver);
        }

        //==============================================================================
        int snapshotLabelSlider (const SnapshotOptions& o, const juce::String& out)
        {
            // The scene comes first so the host and the art exist before any control is built.
            ControlScene scene (o);
            int w = 0;

            if (! side (o, "--width", w))
                return fail ("label-slider needs --width W (1.." + juce::String (maxSide) + ")");

            juce::Component parent;
            parent.setSize (w, 44);
            // The row is added to parent first and then owned by owner, which is declared after
            // parent and so deletes the row while parent still exists.
            auto* row = new SxLabelSlider ("labelSlider", nullptr, o.get ("--caption", "Amount"), o.has ("--compact"));
            parent.addAndMakeVisible (row);
            std::unique_ptr<juce::Component> owner (row);

            if (! applyValue (o, *row->getSlider()))
                return fail ("--value must be a number");

            if (o.has ("--disabled"))
                row->setControlEnabled (false);

            const int rc = saveSnapshot (*row, out);

            // The slider bounds and label text width are printed only when the snapshot was saved.
            if (rc == 0)
            {
                print ("slider", rect (row->getSlider()->getBounds()));
                print ("textWidth", juce::String (row->getLabel()->getTextWidth()));
            }

            return rc;
        }

        /** A look with one of the spare drawings in place of the standard one. */
        struct SpareLook  : SxSliderLookAndFeel
        {
            // kind names one of the spare drawings; any other value falls back to the standard
            // one.
            explicit SpareLook (juce::String k) : kind (k) {}

            void drawLinearSliderBackground (juce::Graphics& g, int x, int y, int w, int h, float pos, float lo, float hi,
                                             juce::Slider::SliderStyle style, juce::Slider& s) override
            {
                // Only spare-dark changes the track; the two other spare looks change only the
                // thumb.
                if (kind == "spare-dark")
                    drawSliderTrackDark (g, x, y, w, h, pos, style, s);
                else
                    SxSliderLookAndFeel::drawLinearSliderBackground (g, x, y, w, h, pos, lo, hi, style, s);
            }

            void drawLinearSliderThumb (juce::Graphics& g, int x, int y, int w, int h, float pos, float lo, float hi,
                                        juce::Slider::SliderStyle style, juce::Slider& s) override
            {
                if (kind == "spare-third")
                    drawSliderThumbThirdSize (g, x, y, w, h, pos, style, s);
                else if (kind == "spare-plain")
                    drawSliderThumbPlain (g, x, y, w, h, pos, style, s);
                else
                    SxSliderLookAndFeel::drawLinearSliderThumb (g, x, y, w, h, pos, lo, hi, style, s);
            }

            juce::String kind;
        };

        int snapshotSlider (const SnapshotOptions& o, const juce::String& out)
        {
            ControlScene scene (o);
            int w = 0, h = 0;

            if (! side (o, "--width", w) || ! side (o, "--height", h))
                return fail ("slider needs --width W --height H (1.." + juce::String (maxSide) + ")");

            const std::map<juce::String, juce::Slider::SliderStyle> styles = {
                { "linear", juce::Slider::LinearHorizontal }, { "bar", juce::Slider::LinearBar },
                { "vertical", juce::Slider::LinearVertical }, { "bar-vertical", juce::Slider::LinearBarVertical },
                { "rotary", juce::Slider::Rotary } };
            // linear when --style is absent.
            const auto style = styles.find (o.get ("--style", "linear"));

            if (style == styles.end())
                return fail ("--style must be linear, bar, vertical, bar-vertical or rotary");

            const auto lookName = o.get ("--look");
            // look is declared before the slider, so it outlives it.
            std::unique_ptr<SxSliderLookAndFeel> look;

            if (lookName == "hue")
                look = std::make_unique<SxHueSelectSliderLookAndFeel>();
            else if (lookName == "spare-third" || lookName == "spare-plain" || lookName == "spare-dark")
                look = std::make_unique<SpareLook> (lookName);
            else if (lookName.isNotEmpty())
                return fail ("--look must be hue, spare-third, spare-plain or spare-dark");

            SxSliderBase slider ("slider");

            // Without --look the slider keeps its default look.
            if (look != nullptr)
                slider.setSliderLookAndFeel (look.get());

            slider.setSliderStyle (style->second);
            // No text box, so only the track and thumb appear in the picture.
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // The range is 0..1, so --value is read against that range.
            slider.setRange (0.0, 1.0);
            slider.setSize (w, h);

            if (! applyValue (o, slider))
                return fail ("--value must be a number");

            if (o.has ("--disabled"))
                slider.setControlEnabled (false);

            const int rc = saveSnapshot (slider, out);
            // The look is detached before the slider and look are destroyed.
            slider.setLookAndFeel (nullptr);
            return rc;
        }

        int snapshotSliderRow (const SnapshotOptions& o, const juce::String& out)
        {
            ControlScene scene (o);
            int w = 0;
            const auto kind = o.get ("--kind");

            if (! side (o, "--width", w))
                return fail ("slider-row needs --kind K --width W (1.." + juce::String (maxSide) + ")");

            juce::Component parent;
            parent.setSize (w, 100);
            // Each kind builds a different labelled row type; all are held as SxSlider.
            std::unique_ptr<SxSlider> row;

            if (kind == "round")            row = std::make_unique<SxLabelRoundSlider> ("row", nullptr, "Angle");
            else if (kind == "negative")    row = std::make_unique<SxNegativeToOneLabelSlider> ("row", nullptr, "Balance", "Warm");
            else if (kind == "two")         row = std::make_unique<SxLabelTwoSliders> ("row", nullptr, "Inner", "Outer");
            else if (kind == "three")       row = std::make_unique<SxLabelThreeSliders> ("row", nullptr, "Depth", "Width", "Soften");
            else if (kind == "hue")         row = std::make_unique<SxHueSelectionSlider> ("row", nullptr, "Hue");
            else if (kind == "bw")          row = std::make_unique<SxBlackAndWhiteButtonSlider> ("row", nullptr, "Tone");
            else if (kind == "button")      row = std::make_unique<SxLabelSliderButton> ("row", nullptr, "Size", "Reset");
            else if (kind == "rgb")         row = std::make_unique<SxRGBSlider> ("row", nullptr, juce::String(), false);
            else if (kind == "rgb-short")   row = std::make_unique<SxRGBSlider> ("row", nullptr, juce::String(), true);
            else
                return fail ("--kind must be round, negative, two, three, hue, bw, button, rgb or rgb-short");

            // The colour rows have no height of their own: their panel gives them one.
            if (kind.startsWith ("rgb"))
                row->setSize (w, 44);

            // Added to parent only after sizing, just before the snapshot.
            parent.addAndMakeVisible (row.get());
            const int rc = saveSnapshot (*row, out);

            if (rc != 0)
                return rc;

            // Sliders and labels are numbered separately, each in child order: slider0, slider1,
            // label0.
            int sliders = 0, labels = 0;

            for (auto* child : row->getChildren())
            {
                if (dynamic_cast<SxSliderBase*> (child) != nullptr)
                    print ("slider" + juce::String (sliders++), rect (child->getBounds()));
                else if (dynamic_cast<juce::Label*> (child) != nullptr)
                    print ("label" + juce::String (labels++), rect (child->getBounds()));
            }

            return 0;
        }

        // arrow picks the right-arrow button; it takes no --alternate argument.
        int snapshotThreeImage (const SnapshotOptions& o, const juce::String& out, bool arrow)
        {
            ControlScene scene (o);
            int w = 0, h = 0;

            if (! side (o, "--width", w) || ! side (o, "--height", h))
                return fail ("needs --width W --height H (1.." + juce::String (maxSide) + ")");

            std::unique_ptr<SxThreeImageButton> button;

            if (arrow)
                button = std::make_unique<SxRightArrowThreeImageButton> ("button", o.get ("--text"));
            else
                button = std::make_unique<SxThreeImageButton> ("button", o.get ("--text"), o.has ("--alternate"));

            button->setSize (w, h);

            if (o.has ("--disabled"))
                button->setEnabled (false);

            // Always set, so the button is unselected when --selected is absent.
            button->setSelected (o.has ("--selected"));
            // Applied last, after enable and selection, right before the snapshot.
            applyButtonState (o, *button);
            const int rc = saveSnapshot (*button, out);

            if (rc == 0)
                print ("label", button->getLabel() != nullptr ? "1" : "0");

            return rc;
        }

        int snapshotRoundButton (const SnapshotOptions& o, const juce::String& out)
        {
            ControlScene scene (o);
            int w = 0, h = 0;

            if (! side (o, "--width", w) || ! side (o, "--height", h))
                return fail ("round-button needs --width W --height H (1.." + juce::String (maxSide) + ")");

            // The outline and fill colours are the ones SxLabelSliderButton exposes, so this
            // button is drawn in the same colours.
            SxRoundRectangleButton button ("button", o.get ("--text"), {}, 3, SxLabelSliderButton::outlineColour,
                                           SxLabelSliderButton::outlineColourDown, SxLabelSliderButton::fillColour,
                                           SxLabelSliderButton::fillColourDown);
            button.setSize (w, h);
            applyButtonState (o, button);
            const int rc = saveSnapshot (button, out);

            if (rc == 0)
                print ("label", button.getLabel() != nullptr ? "1" : "0");

            return rc;
        }

        int snapshotColorButton (const SnapshotOptions& o, const juce::String& out)
        {
            ControlScene scene (o);
            int w = 0, h = 0;
            juce::Colour colour, border (juce::Colours::white);

            if (! side (o, "--width", w) || ! side (o, "--height", h) || ! parseColour (o.get ("--colour"), colour))
                return fail ("color-button needs --width W --height H --colour R,G,B,A");

            // count again separates an absent --border, which keeps white, from a malformed one.
            if (o.values.count ("--border") > 0 && ! parseColour (o.get ("--border"), border))
                return fail ("--border takes R,G,B,A");

            // A border is drawn unless --no-border is given.
            SxColorButton button ("cell", colour, border, ! o.has ("--no-border"));
            button.setSize (w, h);
            applyButtonState (o, button);
            const int rc = saveSnapshot (button, out);

            if (rc == 0)
                print ("label", "0");

            return rc;
        }

        int snapshotToolHolder (const SnapshotOptions& o, const juce::String& out)
        {
            ControlScene scene (o);
            int w = 0;
            const auto count = o.get ("--tools");

            // --tools must be the text "1" or "2" exactly.
            if (! side (o, "--width", w) || (count != "1" && count != "2"))
                return fail ("tool-holder needs --width W --tools 1|2");

            const auto tool = [] (const juce::String& text)
            {
                return new SxRoundRectangleButton ("tool" + text, text, {}, 3, SxLabelSliderButton::outlineColour,
                                                   SxLabelSliderButton::outlineColourDown, SxLabelSliderButton::fillColour,
                                                   SxLabelSliderButton::fillColourDown);
            };

            juce::Component parent;
            parent.setSize (w, 50);
            // The second tool is built only for --tools 2; otherwise nullptr is passed.
            SxToolHoldingComponent holder ("toolHolder", "Brush", tool ("A"), count == "2" ? tool ("B") : nullptr);
            parent.addAndMakeVisible (holder);
            const int rc = saveSnapshot (holder, out);

            if (rc == 0)
                print ("label", "1");

            // The holder is detached before parent and holder leave scope.
            parent.removeChildComponent (&holder);
            return rc;
        }

    }

    // Every snapshot here accepts --missing, which its ControlScene reads.
    static SxToolSnapshot labelSliderSnapshot ("label-slider", { "--width", "--value", "--caption", "--missing" },
                                               { "--disabled", "--compact" }, snapshotLabelSlider);

    static SxToolSnapshot sliderSnapshot ("slider", { "--width", "--height", "--style", "--value", "--look", "--missing" },
                                          { "--disabled" }, snapshotSlider);

    static SxToolSnapshot sliderRowSnapshot ("slider-row", { "--kind", "--width", "--missing" }, {}, snapshotSliderRow);

    // three-image-button and arrow-button share snapshotThreeImage, told apart by the final flag.
    static SxToolSnapshot threeImageSnapshot ("three-image-button", { "--width", "--height", "--text", "--missing" },
                                              { "--alternate", "--disabled", "--selected", "--hover", "--pressed" },
                                              [] (const SnapshotOptions& o, const juce::String& out)
                                              { return snapshotThreeImage (o, out, false); });

    static SxToolSnapshot arrowSnapshot ("arrow-button", { "--width", "--height", "--text", "--missing" },
                                         { "--alternate", "--disabled", "--selected", "--hover", "--pressed" },
                                         [] (const SnapshotOptions& o, const juce::String& out)
                                         { return snapshotThreeImage (o, out, true); });

    static SxToolSnapshot roundSnapshot ("round-button", { "--width", "--height", "--text", "--missing" },
                                         { "--pressed" }, snapshotRoundButton);

    static SxToolSnapshot colourSnapshot ("color-button", { "--width", "--height", "--colour", "--border", "--missing" },
                                          { "--no-border", "--hover", "--pressed" }, snapshotColorButton);

    static SxToolSnapshot toolHolderSnapshot ("tool-holder", { "--width", "--tools", "--missing" }, {}, snapshotToolHolder);
}
