// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli's JSON writer: the escapes and the layout of its documents, and each kind of text
// (the game's bytes, paths, messages) written as UTF-8.
#include "cli/jsonwriter.h"

#include <gtest/gtest.h>

namespace dp::cli {
namespace {

// Strings are escaped as JSON needs and nothing else; the layout is the one depthpost-cli's
// documents have always had, so that scripts that compare them see no change.
TEST(JsonWriter, EscapesWhatJsonNeedsAndKeepsTheLayout) {
    JsonWriter json;
    json.begindocument();
    json.key("empty");
    json.beginarray();
    json.endarray();
    json.key("list");
    json.beginarray();
    json.value(std::int64_t{-3});
    json.beginobject();
    json.key("a");
    json.null();
    json.key("b");
    json.value(true);
    json.endobject();
    json.endarray();
    json.key("text");
    json.text("q\"b\\n\nt\tc\x01 \xc3\xa9/");
    EXPECT_EQ(json.finish(),
              "{\n"
              "    \"empty\": [\n"
              "    ],\n"
              "    \"list\": [\n"
              "        -3,\n"
              "        {\n"
              "            \"a\": null,\n"
              "            \"b\": true\n"
              "        }\n"
              "    ],\n"
              "    \"text\": \"q\\\"b\\\\n\\nt\\tc\\u0001 \xc3\xa9/\"\n"
              "}\n");
}

// Each kind of text comes out as valid UTF-8: the game's bytes one character each, a path's bytes
// that are not UTF-8 as U+FFFD, a message that is not UTF-8 as the game's bytes.
TEST(JsonWriter, WritesEachKindOfTextAsUtf8) {
    const struct {
        void (JsonWriter::*write)(std::string_view);
        std::string bytes;
        std::string written;
    } cases[] = {
        {&JsonWriter::gametext, "Caf\xe9 \xff", "Caf\xc3\xa9 \xc3\xbf"},
        {&JsonWriter::gametext, "Caf\xc3\xa9", "Caf\xc3\x83\xc2\xa9"},
        {&JsonWriter::localtext, "/caf\xe9/a.lge", "/caf\xef\xbf\xbd/a.lge"},
        {&JsonWriter::localtext, "/caf\xc3\xa9/a.lge", "/caf\xc3\xa9/a.lge"},
        {&JsonWriter::messagetext, "/caf\xc3\xa9: gone", "/caf\xc3\xa9: gone"},
        {&JsonWriter::messagetext, "/caf\xe9: gone", "/caf\xc3\xa9: gone"},
        {&JsonWriter::messagetext, "/caf\xc3", "/caf\xc3\x83"},  // cut off: nothing lost
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        JsonWriter json;
        json.begindocument();
        json.key("t");
        (json.*c.write)(c.bytes);
        EXPECT_EQ(json.finish(), "{\n    \"t\": \"" + c.written + "\"\n}\n");
    }
}

}  // namespace
}  // namespace dp::cli
