// SPDX-License-Identifier: GPL-3.0-or-later
// A JSON document written straight into a string as its members come, laid out as depthpost-cli
// has always printed it (four blanks per level, an empty array as "[", a line break and "]",
// the document ending in a line break), without a tree of values in between. The caller gives
// every object's members in the order they are to appear.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dp::cli {

// The version of the layout of depthpost-cli's JSON documents, in each as "schema"; a document
// without the field is of version 1 (names padded to their field's width, no counts, no codes).
inline constexpr int kJsonSchema = 2;

class JsonWriter {
  public:
    // Opens and closes the document's one object.
    void begindocument() { beginobject(); }
    // The whole document once its object is closed.
    std::string& finish() {
        endobject();
        text_ += '\n';
        return text_;
    }

    // A member of the object that is open; the value follows with one of the calls below.
    void key(std::string_view name);

    void beginobject();
    void endobject();
    void beginarray();
    void endarray();

    void value(std::int64_t number);
    void value(bool flag);
    void value(const char*) = delete;  // a string is one of the kinds of text below
    void null();

    // Strings, by what their bytes are; each is written as UTF-8.
    void text(std::string_view utf8);          // the program's own words (ASCII)
    void gametext(std::string_view bytes);     // the game's names: one character per byte
    void localtext(std::string_view bytes);    // a path (see io::appendutf8orreplacement)
    void messagetext(std::string_view bytes);  // a message line: UTF-8 when it is, else as
                                               // the game's bytes

  private:
    void beforevalue();
    void newline();

    std::string text_;
    int depth_ = 0;
    bool first_ = true;      // no member or element yet in the object or array that is open
    bool afterkey_ = false;  // a key was written and waits for its value
};

}  // namespace dp::cli
