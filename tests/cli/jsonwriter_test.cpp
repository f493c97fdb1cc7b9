// SPDX-License-Identifier: GPL-3.0-or-later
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
    json.value(QStringLiteral("q\"b\\n\nt\tc\x01 \u00e9/"));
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

}  // namespace
}  // namespace dp::cli
