#include <gtest/gtest.h>

// The preset family of the reader corpus needs the layers library.
#define SX_READERS_WITH_LAYERS 1
#include "fuzz/SxReaderFamilies.h"

TEST (HostileFiles, RegressionCorpusPassesThePresetPreviewReader)
{
    // Every corpus file, whatever its family, goes through the preset reader: a file
    // mistaken for a preset must be harmless too.
    const auto* dataFolder = std::getenv ("OSTRELLE_TEST_DATA");
    ASSERT_NE (dataFolder, nullptr);
    const juce::File corpus = juce::File (dataFolder).getChildFile ("corpus");
    ASSERT_TRUE (corpus.getChildFile ("preset-preview").isDirectory());

    int files = 0;

    for (auto& file : corpus.findChildFiles (juce::File::findFiles, true))
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_TRUE (sxreaders::runFamily ("preset-preview", static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()));
        ++files;
    }

    EXPECT_GT (files, 50);
}
