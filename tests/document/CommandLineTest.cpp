/*
 * Tests SxCommandLine's parsing of the "-r input,output" batch request against a table of argument
 * lists, then its hand-over text, quote stripping and path classification. Each test makes real
 * files in a temporary working folder, because parseBatch and classifyPath look at the disk:
 * inputs resolve against that folder, and an input that is not there changes the status. For
 * requests that are not ready, the table checks only the status, exit code and message.
 */
#include <gtest/gtest.h>

#include "common/UniqueTempFolder.h"
#include "document/SxCommandLine.h"

using Status = SxCommandLine::BatchRequest::Status;

TEST (CommandLine, BatchRequestTable)
{
    UniqueTempFolder temp ("cmdline");
    const auto wd = temp.getFolder();
    // in.jpg and the folder whose name holds a blank and "-r" exist, so ready rows pass the input
    // check; missing.jpg is never made, so its row gives missingInput.
    ASSERT_TRUE (wd.getChildFile ("in.jpg").replaceWithText ("x"));
    ASSERT_TRUE (wd.getChildFile ("my-r photos").createDirectory());
    ASSERT_TRUE (wd.getChildFile ("my-r photos/in put.jpg").replaceWithText ("x"));

    // One row per argument list. input and output are names relative to wd and are checked only
    // for ready rows. The rows show the pair split at its first comma with outer blanks trimmed
    // ("in.jpg, a,b.png " gives output "a,b.png"), "-r" joined to its value, quotes around the
    // whole pair dropped, and split arguments joined again with single blanks. Quotes around the
    // input alone are expected to give missingInput.
    const struct
    {
        juce::StringArray args;
        Status status;
        const char* input;
        const char* output;
    } cases[] = {
        { { "-r", "in.jpg,out.png" },                           Status::ready, "in.jpg", "out.png" },
        { { "-rin.jpg,out.png" },                               Status::ready, "in.jpg", "out.png" },
        { { "-r", "in.jpg, a,b.png " },                         Status::ready, "in.jpg", "a,b.png" },
        { { "-r", "\"my-r photos/in put.jpg,out-r.png\"" },     Status::ready, "my-r photos/in put.jpg", "out-r.png" },
        { { "-r", "my-r", "photos/in", "put.jpg,out.png" },     Status::ready, "my-r photos/in put.jpg", "out.png" },
        { { "-r" },                                             Status::usage, "", "" },
        { { "-r", "in.jpg" },                                   Status::usage, "", "" },
        { { "-r", ",out.png" },                                 Status::usage, "", "" },
        { { "-r", "in.jpg,  " },                                Status::usage, "", "" },
        { { "-r", "missing.jpg,out.png" },                      Status::missingInput, "", "" },
        { { "-r", "\"in.jpg\",out.png" },                       Status::missingInput, "", "" },
        { { "photo.jpg" },                                      Status::notBatch, "", "" },
        { {},                                                   Status::notBatch, "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" | "));
        const auto request = SxCommandLine::parseBatch (c.args, wd);
        EXPECT_EQ (request.status, c.status);

        // Only a ready request carries resolved files, and its exit code is 0.
        if (c.status == Status::ready)
        {
            EXPECT_EQ (request.input, wd.getChildFile (c.input));
            EXPECT_EQ (request.output, wd.getChildFile (c.output));
            EXPECT_EQ (request.exitCode(), 0);
        }
        else if (c.status != Status::notBatch)
        {
            EXPECT_EQ (request.exitCode(), c.status == Status::usage ? 2 : 1);
            EXPECT_FALSE (request.message.containsAnyOf ("\r\n"));
            EXPECT_TRUE (request.message.isNotEmpty());
        }
    }
}

TEST (CommandLine, HandOverTextAndPathKinds)
{
    UniqueTempFolder temp ("cmdline");
    const auto wd = temp.getFolder();
    const auto photo = wd.getChildFile ("a b.jpg");
    ASSERT_TRUE (photo.replaceWithText ("x"));

    // A relative path is made absolute for the running instance; blanks get quotes.
    const auto text = SxCommandLine::handOverText ({ "a b.jpg" }, wd);
    // The blank in "a b.jpg" makes the absolute path come back in quotes, and stripQuotes undoes
    // exactly that.
    EXPECT_EQ (text, "\"" + photo.getFullPathName() + "\"");
    EXPECT_EQ (SxCommandLine::stripQuotes (text), photo.getFullPathName());
    // A name that resolves to no existing file comes back as given: relative and unquoted.
    EXPECT_EQ (SxCommandLine::handOverText ({ "missing.jpg" }, wd), "missing.jpg");

    // A quoted path starting with two backslashes loses the quotes and both leading backslashes.
    EXPECT_EQ (SxCommandLine::stripQuotes ("\"\\\\server\\x.jpg\""), "server\\x.jpg");
    EXPECT_EQ (SxCommandLine::stripQuotes ("plain.jpg"), "plain.jpg");

    using Kind = SxCommandLine::PathKind;
    // Neither project file is created, so a project is expected from its extension alone, matched
    // without regard to case. "vxp" is expected to count as a project as well as the "vzp" passed
    // in. An image must be an existing absolute file: a folder, a missing file, a relative name or
    // an empty string each give nothing.
    const struct { juce::String path; Kind kind; } cases[] = {
        { photo.getFullPathName(), Kind::image },
        { wd.getChildFile ("p.VZP").getFullPathName(), Kind::project },
        { wd.getChildFile ("p.vxp").getFullPathName(), Kind::project },
        { wd.getFullPathName(), Kind::nothing },                            // a folder
        { wd.getChildFile ("missing.jpg").getFullPathName(), Kind::nothing },
        { "a b.jpg", Kind::nothing },                                       // never relative
        { "", Kind::nothing },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxCommandLine::classifyPath (c.path, "vzp"), c.kind) << c.path;
}
