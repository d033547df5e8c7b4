#include <gtest/gtest.h>

#include "fuzz/SxFileReaders.h"

// The regression corpus of the application's own file formats (the seeds the
// application wrote and every reproducer of a mended fault): each file goes through
// every family's readers, not only its own, under the sanitizers.

TEST (FileReaderCorpus, EveryFileGoesThroughEveryFamily)
{
    const auto* dataFolder = std::getenv ("OSTRELLE_TEST_DATA");
    ASSERT_NE (dataFolder, nullptr);
    const auto corpus = juce::File (dataFolder).getChildFile ("corpus");

    for (auto& family : sxfilereaders::familyNames())
    {
        const auto folder = corpus.getChildFile (family);
        ASSERT_TRUE (folder.isDirectory()) << family;
        const auto files = folder.findChildFiles (juce::File::findFiles, false);
        EXPECT_FALSE (files.isEmpty()) << family;

        for (auto& file : files)
        {
            SCOPED_TRACE (file.getFullPathName().toStdString());
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));

            for (auto& reader : sxfilereaders::familyNames())
                EXPECT_TRUE (sxfilereaders::runFamily (reader, static_cast<const uint8_t*> (bytes.getData()), bytes.getSize()));
        }
    }
}
