#include "core/images/SxImage.h"
#include "core/util/SxRandom.h"
#include "layers/EffectStyles.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "document/DocumentSession.h"
#include "document/SessionLayerStackEditor.h"

#include <gtest/gtest.h>

// The layer panel's stack edits made on a document session, and their undo and redo,
// without a component, a window or a display.

namespace
{
    /** The stack as the session stores it, as one line of text. */
    juce::String stackText (LayerManager& stack)
    {
        SxPropertySet set;
        stack.saveState (set, false);
        return set.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }

    juce::StringArray stackNames (LayerManager& stack)
    {
        juce::StringArray names;
        const auto layers = stack.getLayers();

        for (size_t i = 1; i < layers.size(); ++i)
            names.add (layers[i]->getDisplayName());

        return names;
    }

    /** A layer-mode session over a small working image with three styled layers
        ("A" Antique, "B" Faded, "C" Patinelle, bottom first), "B" selected and the
        opened state as the first step of the history. */
    struct EditedSession
    {
        EditedSession()
        {
            clearLayerTypeRegistry();
            prototypes = registerEffectStyles();
            seedRandomFloat (77);

            session.workingImage = std::make_unique<SxImageRgbaBytes> (32, 24);
            session.createLayerManager (nullptr, false);
            session.attachBaseLayer();

            for (auto [name, cls] : { std::pair { "A", "Antique" }, { "B", "Faded" }, { "C", "Patinelle" } })
            {
                auto* layer = createLayerByClassName (cls);
                layer->name = name;
                stack().addLayer (layer);
            }

            stack().selectLayer (layer ("B"), true);
            session.pushUndoSnapshot (true);
            editor.onStepRecorded = [this] { ++stepsTold; };
            editor.beforeEdit = [this] (bool removing)
            {
                editsTold.push_back (removing);
                namesWhenTold = stackNames (stack());
            };
        }

        ~EditedSession()
        {
            session.layerManager.reset();
            clearLayerTypeRegistry();
        }

        LayerManager& stack()                           { return *session.layerManager; }

        Layer* layer (const juce::String& name)
        {
            for (auto* l : stack().getLayers())
                if (l->name == name)
                    return l;

            return nullptr;
        }

        std::vector<std::unique_ptr<Layer>> prototypes;
        DocumentSession session;
        SessionLayerStackEditor editor { session };
        int stepsTold = 0;
        std::vector<bool> editsTold;        ///< beforeEdit's removing flags
        juce::StringArray namesWhenTold;
    };
}

//==============================================================================
// Each edit is one step: undo gives back the stack as it was before it, settings,
// names and selection included, and redo the stack as the edit left it. The session's
// owner is told before each edit, and whether a layer is about to be deleted.
TEST (SessionLayerStackEditor, EachEditUndoesAndRedoes)
{
    struct Edit
    {
        const char* what;
        std::function<void (EditedSession&)> make;
        juce::StringArray namesAfter;
        bool removes;
    };

    const Edit edits[] = {
        { "remove", [] (EditedSession& s)
            {
                s.editor.removeLayer (s.stack(), s.layer ("B"));
                s.stack().selectLayer (s.layer ("A"), true);
            }, { "A", "C" }, true },
        { "insert above the selected", [] (EditedSession& s)
            {
                auto* added = createLayerByClassName ("Antique");
                added->name = "D";
                s.editor.insertLayer (s.stack(), added, true);
                s.stack().selectLayer (added, true);
            }, { "A", "B", "D", "C" }, false },
        { "insert on top", [] (EditedSession& s)
            {
                auto* added = createLayerByClassName ("Faded");
                added->name = "D";
                s.editor.insertLayer (s.stack(), added, false);
            }, { "A", "B", "C", "D" }, false },
        { "duplicate", [] (EditedSession& s)
            {
                auto* copy = s.editor.duplicateLayer (s.stack(), *s.layer ("B"), 3);
                ASSERT_NE (copy, nullptr);
                s.stack().selectLayer (copy, true);
            }, { "A", "B", "B copy", "C" }, false },
        { "move", [] (EditedSession& s)
            {
                s.editor.moveLayers (s.stack(), { s.layer ("C"), s.layer ("A"), s.layer ("B") });
            }, { "C", "A", "B" }, false },
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.what);
        EditedSession s;
        const auto before = stackText (s.stack());

        edit.make (s);
        s.editor.recordStep (s.stack());
        const auto after = stackText (s.stack());
        EXPECT_EQ (stackNames (s.stack()), edit.namesAfter);
        EXPECT_EQ (s.editsTold, std::vector<bool> { edit.removes });
        EXPECT_EQ (s.namesWhenTold, juce::StringArray ({ "A", "B", "C" }));
        EXPECT_NE (after, before);
        EXPECT_EQ (s.session.undoHistory.getCurrent(), 1);
        EXPECT_EQ (s.stepsTold, 1);

        ASSERT_TRUE (s.editor.undo (nullptr));
        EXPECT_EQ (stackText (s.stack()), before);
        EXPECT_EQ (stackNames (s.stack()), juce::StringArray ({ "A", "B", "C" }));
        EXPECT_FALSE (s.editor.undo (nullptr));     // the opened state is the oldest step

        ASSERT_TRUE (s.editor.redo (nullptr));
        EXPECT_EQ (stackText (s.stack()), after);
        EXPECT_FALSE (s.editor.redo (nullptr));

        // Every layer is the session's again, over its working image, and renders anew.
        for (auto* layer : s.stack().getLayers())
        {
            EXPECT_EQ (layer->layerManager, &s.stack());
            EXPECT_TRUE (layer->needsRender());
        }
    }
}

// A duplicate carries the original's settings under its own name, directly above it.
TEST (SessionLayerStackEditor, ADuplicateCopiesTheSettings)
{
    EditedSession s;
    auto* original = s.layer ("B");
    auto* copy = s.editor.duplicateLayer (s.stack(), *original, 3);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (s.stack().getLayers()[3], copy);
    EXPECT_EQ (copy->getDisplayName(), juce::String ("B copy"));

    SxPropertySet a, b;
    original->saveSettings (a, false);
    copy->saveSettings (b, false);
    a.removeValue ("layerName");
    b.removeValue ("layerName");
    EXPECT_EQ (a.createXml()->toString(), b.createXml()->toString());
}

// No step without a photograph (nothing to undo to) or for a stack that is not the
// session's; edits of several kinds before one recordStep are one step.
TEST (SessionLayerStackEditor, StepsOnlyForTheSessionsOpenDocument)
{
    EditedSession s;

    LayerManager other;
    s.editor.recordStep (other);
    EXPECT_EQ (s.session.undoHistory.getLast(), 0);

    auto working = std::move (s.session.workingImage);
    s.editor.recordStep (s.stack());
    EXPECT_EQ (s.session.undoHistory.getLast(), 0);
    EXPECT_EQ (s.stepsTold, 0);
    s.session.workingImage = std::move (working);

    const auto before = stackText (s.stack());
    s.editor.removeLayer (s.stack(), s.layer ("A"));
    s.editor.duplicateLayer (s.stack(), *s.layer ("C"), 99);
    s.editor.recordStep (s.stack());
    EXPECT_EQ (stackNames (s.stack()), juce::StringArray ({ "B", "C", "C copy" }));
    EXPECT_EQ (s.session.undoHistory.getLast(), 1);

    ASSERT_TRUE (s.editor.undo (nullptr));
    EXPECT_EQ (stackText (s.stack()), before);
}
