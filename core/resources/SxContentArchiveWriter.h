#pragma once

#include <juce_core/juce_core.h>

#include <map>

/**
    Builds a content archive in the layout the content reader expects (see
    SxContentArchive.h): the project generates the archive that ships beside the
    application with it.

    Entries are collected in memory and written in one go; groups are written in the
    order of their names and entries in the order of theirs, so the same input always
    gives the same file. From version 1 on every blob byte is scrambled with the
    shared content key.
*/
class SxContentArchiveWriter
{
public:
    explicit SxContentArchiveWriter (int version = 1);

    /** Adds (or replaces) an entry. False for an empty group or name, a group name that
        the index reserves, or a text that cannot be stored (a 0 character). */
    bool addEntry (const juce::String& group, const juce::String& name, const juce::MemoryBlock& data);

    /** Sets a text group (for example options under group + "_optionData"). */
    bool setGroupText (const juce::String& group, const juce::String& text);

    /** Writes the archive through a temporary file that then replaces the target;
        false (target untouched) when the data would not fit the 2 GB layout or the
        file cannot be written. */
    bool writeTo (const juce::File& target) const;

    /** The whole archive as bytes; empty when it would not fit the layout. */
    juce::MemoryBlock toMemoryBlock() const;

private:
    int version;
    std::map<juce::String, std::map<juce::String, juce::MemoryBlock>> groups;
    std::map<juce::String, juce::String> textGroups;

    bool writeToStream (juce::OutputStream& out) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxContentArchiveWriter)
};
