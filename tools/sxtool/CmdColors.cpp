/*
 * Command-line checks of the colour controls and the colour history. Snapshot commands build a
 * colour chip, transparency button, labelled picker, row of five to seven pickers, colour selector
 * or segment row from their options, print the children's bounds and save the control as an image.
 * color-history loads the saved history, applies a sequence of operations to it and prints the
 * result, and segments parses segment text into buttons and reports what it built. Small helpers
 * parse packed hexadecimal colours, R,G,B,A lists and sizes, and read property sets from XML
 * files.
 */
#include "SxToolSnapshot.h"
#include "core/storage/SxFileRead.h"

#include "core/resources/SxResourceStore.h"
#include "core/storage/SxPropertySet.h"
#include "toolkit/base/SxUiImages.h"
#include "core/storage/SxXmlText.h"
#include "toolkit/base/SxToolkitHost.h"
#include "core/util/ColorHistory.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxLabelSevenColorButton.h"

namespace sxtool
{
    namespace
    {
        // Always "0x" plus eight uppercase hex digits, so 0xFF prints as 0x000000FF.
        juce::String packedText (uint32_t color)
        {
            return "0x" + juce::String::toHexString ((juce::int64) color).toUpperCase().paddedLeft ('0', 8);
        }

        /** "0x" and up to eight hexadecimal digits. */
        bool parsePacked (const juce::String& text, uint32_t& out)
        {
            // The prefix may be in either case.
            if (! text.startsWithIgnoreCase ("0x"))
                return false;

            const auto digits = text.substring (2);

            // One to eight digits keeps the value inside 32 bits: 0xFFFFFFFF is the largest
            // accepted and 0x100000000 is refused.
            if (digits.isEmpty() || digits.length() > 8 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
                return false;

            // Digit count is checked above, so the cast never drops set bits.
            out = (uint32_t) digits.getHexValue64();
            return true;
        }

        juce::File fileArgument (const juce::String& path)
        {
            // A relative path resolves against the working directory; an absolute path is used as
            // it is.
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        /** The most a colour set file may hold: a saved history is a few kilobytes, and
            a larger file is refused before a byte is read. */
        constexpr juce::int64 maxColorSetFileBytes = (juce::int64) 1 << 20;

        /** A property set's XML form from a file; false, with the reason, when it is
            missing, no regular file, too large or no such form. */
        bool readSetFile (const juce::File& file, SxPropertySet& set, juce::String& reason)
        {
            juce::MemoryBlock data;

            // The size cap is passed to readWhole, whose result carries the reason on failure.
            if (const auto read = SxFileRead::readWhole (file, maxColorSetFileBytes, data); ! read.ok())
            {
                reason = read.reason;
                return false;
            }

            const auto xml = SxXmlText::parse (data.getData(), data.getSize());

            // Any XML without a "dict" child is refused before the set is touched.
            if (xml == nullptr || xml->getChildByName ("dict") == nullptr)
            {
                reason = "it is no property set's XML form";
                return false;
            }

            // set is changed only once the XML has passed both checks.
            set.restoreFromXml (*xml);
            return true;
        }

        /** "R,G,B,A", each 0..255. */
        bool parseColour (const juce::String& text, juce::Colour& out)
        {
            std::vector<int> v;

            // Four comma-separated integers are required; R,G,B alone is rejected here.
            if (! parseIntList (text, 4, v))
                return false;

            for (int x : v)
                if (x < 0 || x > 255)
                    return false;

            // The values are in R, G, B, A order.
            out = juce::Colour ((juce::uint8) v[0], (juce::uint8) v[1], (juce::uint8) v[2], (juce::uint8) v[3]);
            return true;
        }

        bool parseWidth (const SnapshotOptions& o, const char* key, int& out)
        {
            // Used for heights too; both must lie in 1..8192, and a missing option fails the
            // parse.
            return parseInt (o.get (key), out) && out >= 1 && out <= 8192;
        }

        /** Lets the controls find the embedded interface art by name. */
        void useEmbeddedArt()
        {
            // Called only by the segment snapshot; the other snapshots create a SnapshotHost
            // instead.
            SxUiImages::useResourceStore();
        }

        /** A component of the given width holding one control, as a panel would. */
        struct Holder  : juce::Component
        {
            // The size is set at construction; the controls are laid out against this parent.
            Holder (int width, int height)      { setSize (width, height); }
        };

        int snapshotColorChip (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, h = 0;
            // border stays white unless --border is given.
            juce::Colour colour, border = juce::Colours::white;

            if (! parseWidth (o, "--width", w) || ! parseWidth (o, "--height", h))
                return fail ("color-chip needs --width W --height H, each 1..8192");

            if (! parseColour (o.get ("--colour"), colour))
                return fail ("color-chip needs --colour R,G,B,A (each 0..255)");

            // An absent --border keeps the default; a given but malformed one fails the command.
            if (o.get ("--border").isNotEmpty() && ! parseColour (o.get ("--border"), border))
                return fail ("--border needs R,G,B,A (each 0..255)");

            // host must exist before the chip is built and lives until the snapshot has been
            // saved.
            SnapshotHost host;
            SxColorPicker chip ("colorChip", juce::Colours::white, border, false);
            chip.setSize (w, h);
            chip.setAlphaEnabled (o.has ("--alpha-enabled"));
            chip.setColor (packedFromColour (colour));
            chip.setPickerEnabled (! o.has ("--disabled"));

            // --pressed wins when both state flags are given.
            if (o.has ("--pressed"))
                chip.setState (juce::Button::buttonDown);
            else if (o.has ("--hover"))
                chip.setState (juce::Button::buttonOver);

            return saveSnapshot (chip, out);
        }

        int snapshotTransparencyButton (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, h = 0;

            if (! parseWidth (o, "--width", w) || ! parseWidth (o, "--height", h))
                return fail ("transparency-button needs --width W --height H, each 1..8192");

            SxTransparencyColorButton button ("noColor");
            button.setSize (w, h);
            return saveSnapshot (button, out);
        }

        int snapshotLabelColorPicker (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;

            if (! parseWidth (o, "--width", w))
                return fail ("label-color-picker needs --width W (1..8192)");

            SnapshotHost host;
            // The row is bound to this address, so value is declared before the row and outlives
            // it.
            uint32_t value = packedFromColour (juce::Colour (200, 60, 40));
            // Only the width comes from the options; the holder is always 100 pixels high.
            Holder holder (w, 100);
            SxLabelColorPicker row ("backgroundColorChip", "Background Color", &value, o.has ("--tall"), false);
            holder.addAndMakeVisible (row);
            // The bounds are printed before the snapshot, as laid out inside the holder.
            print ("caption", rectText (row.getCaption()->getBounds()));
            print ("chip", rectText (row.getPicker()->getBounds()));
            const int rc = saveSnapshot (row, out);
            // The row is detached from the holder before either leaves scope.
            holder.removeChildComponent (&row);
            return rc;
        }

        int snapshotColorPickers (const SnapshotOptions& o, const juce::String& out)
        {
            int count = 0, w = 0;

            // --count must be 5, 6 or 7; any other value, or a bad width, prints the usage.
            if (! parseInt (o.get ("--count"), count) || count < 5 || count > 7 || ! parseWidth (o, "--width", w))
                return fail ("color-pickers needs --count 5|6|7 --width W (1..8192)");

            SnapshotHost host;
            // All seven slots are filled even when five or six are used, since the seven-button
            // row reads the whole array.
            uint32_t values[7] = {};
            const juce::Colour palette[] = { { 214, 64, 52 }, { 238, 160, 48 }, { 246, 220, 80 }, { 92, 184, 92 },
                                             { 64, 140, 220 }, { 132, 88, 200 }, { 240, 240, 240 } };

            for (int i = 0; i < 7; ++i)
                values[i] = packedFromColour (palette[i]);

            std::unique_ptr<juce::Component> row;
            juce::Array<juce::Component*> chips;

            // The five- and six-picker rows are bound slot by slot and refreshed with update; the
            // seven-button row takes the array and is not.
            if (count == 5)
            {
                auto r = std::make_unique<SxLabelFiveColorPickers> ("tones", "Tones", &values[0], &values[1],
                                                                    &values[2], &values[3], &values[4], false);
                r->update();
                for (int i = 0; i < r->getNumPickers(); ++i)
                    chips.add (r->getPicker (i));
                // The chip pointers in chips stay valid after the move because the row object
                // itself does not move.
                row = std::move (r);
            }
            else if (count == 6)
            {
                auto r = std::make_unique<SxLabelSixColorPickers> ("tones", "Tones", &values[0], &values[1], &values[2],
                                                                   &values[3], &values[4], &values[5], false);
                r->update();
                for (int i = 0; i < r->getNumPickers(); ++i)
                    chips.add (r->getPicker (i));
                row = std::move (r);
            }
            else
            {
                auto r = std::make_unique<SxLabelSevenColorButton> ("tones", "Tones", values);
                for (int i = 0; i < 7; ++i)
                    chips.add (r->getButton (i));
                row = std::move (r);
            }

            // The row's own width is W; its expression keeps a margin from its parent.
            row->setPositioner (nullptr);
            // The height is fixed at 50; only the width comes from --width.
            row->setSize (w, 50);

            // Printed after sizing, so each line gives the chip's bounds within a row of width W.
            for (int i = 0; i < chips.size(); ++i)
                print ("chip" + juce::String (i), rectText (chips[i]->getBounds()));

            return saveSnapshot (*row, out);
        }

        int snapshotColorSelector (const SnapshotOptions& o, const juce::String& out)
        {
            // Used when --colour is absent.
            juce::Colour colour (135, 206, 250);

            if (o.get ("--colour").isNotEmpty() && ! parseColour (o.get ("--colour"), colour))
                return fail ("--colour needs R,G,B,A (each 0..255)");

            SnapshotHost host;
            SxColorPicker picker ("picker", juce::Colours::white, juce::Colours::white, false);
            picker.setAlphaEnabled (o.has ("--alpha"));
            picker.setColor (packedFromColour (colour));
            // The selector is snapshotted alone, at a fixed 300 × 300.
            auto* selector = picker.getSelector();
            selector->setBounds (0, 0, 300, 300);

            // Hidden sliders are skipped; each printed line holds the slider's name and its value
            // as the slider formats it.
            for (auto* child : selector->getChildren())
                if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->isVisible())
                    print ("slider", slider->getName() + " " + slider->getTextFromValue (slider->getValue()));

            return saveSnapshot (*selector, out);
        }

        int snapshotLabelSegments (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, selected = 0;
            // Split on commas; an empty --texts yields no tokens and fails the check below.
            const auto texts = juce::StringArray::fromTokens (o.get ("--texts"), ",", {});

            if (! parseWidth (o, "--width", w) || texts.isEmpty())
                return fail ("label-segments needs --width W (1..8192) --texts A,B");

            // --selected may be left out; it then stays 0.
            if (o.get ("--selected").isNotEmpty() && ! parseInt (o.get ("--selected"), selected))
                return fail ("--selected needs an integer");

            useEmbeddedArt();
            Holder holder (w, 53);
            // The row is bound to this copy of the selection.
            int bound = selected;
            SxLabelSegmentController row ("mergeStyleSegment", "Texture Style", &bound, o.has ("--label-left"),
                                          o.has ("--compact"));
            holder.addAndMakeVisible (row);
            row.setSize (w, 53);

            // Every segment must be added before buildSegments runs, and update follows the build.
            for (auto& t : texts)
                row.addSegments (t, 1);

            row.buildSegments();
            row.update();
            print ("segments", rectText (row.getSegments()->getBounds()));
            const int rc = saveSnapshot (row, out);
            holder.removeChildComponent (&row);
            return rc;
        }

        // The first list holds options that take a value, read with get; the second holds flags,
        // tested with has.
        SxToolSnapshot colorChipSnapshot ("color-chip", { "--width", "--height", "--colour", "--border" },
                                          { "--alpha-enabled", "--disabled", "--hover", "--pressed" },
                                          snapshotColorChip);
        SxToolSnapshot transparencySnapshot ("transparency-button", { "--width", "--height" }, {},
                                             snapshotTransparencyButton);
        SxToolSnapshot labelPickerSnapshot ("label-color-picker", { "--width" }, { "--tall" },
                                            snapshotLabelColorPicker);
        SxToolSnapshot pickersSnapshot ("color-pickers", { "--count", "--width" }, {}, snapshotColorPickers);
        SxToolSnapshot segmentsSnapshot ("label-segments", { "--width", "--texts", "--selected" },
                                         { "--label-left", "--compact" }, snapshotLabelSegments);
        SxToolSnapshot selectorSnapshot ("color-selector", { "--colour" }, { "--alpha" }, snapshotColorSelector);

        // The operations are applied left to right, each taking at most one argument.
        const char* colorHistoryUsage =
            "color-history OP [ARG]...   OP: show | add PACKED | remove PACKED | reset | load-set FILE | save-set FILE";
    }

    static SxToolCommand colorHistory ("color-history", colorHistoryUsage, [] (const Args& a)
    {
        if (a.empty())
            return fail (juce::String ("usage: ") + colorHistoryUsage);

        ColorHistoryAddon history;
        // Every run starts from the history as saved in the settings file.
        history.loadFromSettingsFile();

        for (size_t i = 0; i < a.size(); ++i)
        {
            const auto& op = a[i];

            // "show" changes nothing; the listing at the end is printed whatever the operations
            // were.
            if (op == "show")
                continue;

            if (op == "reset")
            {
                history.reset();
                continue;
            }

            // An unknown word fails before any argument check, so "color-history frob" reports the
            // unknown operation.
            if (op != "add" && op != "remove" && op != "load-set" && op != "save-set")
                return fail ("unknown operation '" + op + "'");

            if (i + 1 >= a.size())
                return fail ("operation " + op + " needs an argument");

            // The argument is consumed here, so "add 0xFF show" reads 0xFF as the colour and then
            // runs show.
            const auto& arg = a[++i];

            if (op == "add" || op == "remove")
            {
                uint32_t color = 0;

                if (! parsePacked (arg, color))
                    return fail ("not a packed colour: '" + arg + "' (0x and up to 8 hex digits)");

                // The colour must parse before add or remove is reached; a bad one stops the whole
                // sequence.
                if (op == "add")
                    history.addColor (color);
                else
                    history.removeColor (color);
            }
            else if (op == "load-set")
            {
                SxPropertySet set;
                juce::String reason;

                // Fails with the reason from readSetFile; the history is only replaced when the
                // whole file has been read.
                if (! readSetFile (fileArgument (arg), set, reason))
                    return fail ("cannot read a property set from '" + arg + "': " + reason);

                history.loadFromPropertySet (set);
            }
            else
            {
                SxPropertySet set;
                history.saveToPropertySet (set);
                // The history is written to a property set first and then saved as XML to the
                // given file.
                const auto xml = set.createXml();

                if (xml == nullptr || ! xml->writeTo (fileArgument (arg), {}))
                    return fail ("cannot write '" + arg + "'");
            }
        }

        // Checked after every operation has run, so a save error stops the listing.
        if (history.getLastSaveError().isNotEmpty())
            return fail ("the colour history was not saved: " + history.getLastSaveError());

        const auto colors = history.getColors();
        print ("file", ColorHistoryAddon::getSettingsFile().getFullPathName());

        // Only printed when the history holds a kept-aside file.
        if (history.getKeptAsideFile() != juce::File())
            print ("kept-aside", history.getKeptAsideFile().getFullPathName());
        print ("count", juce::String ((int) colors.size()));

        // One line per colour as color0, color1 and so on, in the order getColors returns them.
        for (size_t i = 0; i < colors.size(); ++i)
            print ("color" + juce::String ((int) i), packedText (colors[i]));

        return 0;
    });
}

namespace sxtool
{
    // Builds a segment row from TEXT and reports the segments it parsed, and with --bound also the
    // selection it shows.
    static SxToolCommand segments ("segments", "segments TEXT [--bound N]", [] (const Args& a)
    {
        // Only two shapes are accepted: TEXT alone, or TEXT --bound N.
        if (a.empty() || a.size() == 2 || a.size() > 3 || (a.size() == 3 && a[1] != "--bound"))
            return fail ("usage: segments TEXT [--bound N]");

        int bound = 0;

        if (a.size() == 3 && ! parseInt (a[2], bound))
            return fail ("--bound needs an integer");

        // The row is bound to bound, which is 0 unless --bound gives a value.
        SxLabelSegmentController row ("segments", "Segments", &bound, false, false);
        row.setSize (256, 53);
        // setSegmentsFromText runs after setSize, so the segments are laid out in a 256 × 53 row.
        row.setSegmentsFromText (a[0]);
        const auto& buttons = row.getSegments()->getButtons();
        print ("count", juce::String ((int) buttons.size()));

        // Every label inside button i prints under the same segmentN key.
        for (size_t i = 0; i < buttons.size(); ++i)
            for (auto* child : buttons[i]->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    print ("segment" + juce::String ((int) i), label->getText());

        // The row's text form, for comparison with TEXT.
        print ("text", row.getSegmentsAsText());

        // The selection is only refreshed from the bound value, and printed, when --bound is
        // given.
        if (a.size() == 3)
        {
            row.update();
            print ("selected", juce::String (row.getSegments()->getSelectedSegment()));
            print ("current", juce::String (row.getCurrentIndex()));
        }

        return 0;
    });
}
