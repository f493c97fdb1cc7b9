// SPDX-License-Identifier: GPL-3.0-or-later
// The packaged MIME type recognises a league file by its magic: every version of the format
// table must be listed there, so that adding a version cannot leave file managers behind.
#include <gtest/gtest.h>

#include <string>

#include "io/files.h"
#include "league/format.h"

namespace dp {
namespace {

TEST(FormatTable, MimeTypeListsTheMagicOfEveryVersion) {
    std::string xml;
    ASSERT_TRUE(io::readwholefile(DEPTHPOST_SOURCE_DIR "/packaging/depthpost-mime.xml", xml));
    for (const FormatVersion& version : kFormatVersions) {
        const std::string match =
            "<match type=\"string\" offset=\"0\" value=\"" + std::string(version.magic) + "\"/>";
        EXPECT_NE(xml.find(match), std::string::npos) << "version " << version.number;
    }
}

}  // namespace
}  // namespace dp
