// The favourites file (FAVORITESfile): one film per line, "name=id\n", in the order the films
// were added. The details screen's "Add to Fav" appends to it, the favourites screen lists it
// and removes entries from it. The file is UTF-8; every write replaces it as a whole through a
// temporary file in its folder (keeping its permissions), so a failed write leaves it as it was.
#pragma once
#include "imdb.h"

#include <vector>

namespace imdb::favourites {

// One line of the file.
struct Entry {
    py::Ref name;  // the text before the line's last "=", unchanged (ids hold no "=", titles may)
    py::Ref id;    // the text after it, surrounding white space removed
    py::Ref line;  // the line as it stands in the file, its line end included
    bool has_separator = true;  // false: a line without "=", listed with its line end removed
                                // and an empty id, and written back exactly as it was
};

// The file as it is now: its bytes and its lines.
struct Content {
    py::Ref data;
    std::vector<Entry> entries;
};

// Reads and decodes the file; a file that cannot be read or decoded raises (OSError,
// UnicodeDecodeError).
Content read(const py::Ref& path);

// The pair (name, id) that the favourites screen lists for an entry.
py::Ref pair_of(const Entry& entry);

// Creates the file empty when nothing is at its name (an existing file is never touched).
void create_empty(const py::Ref& path);

// Writes the old content byte for byte, then the line name + "=" + id + "\n" (after a line end
// when the old last line has none).
void append_entry(const py::Ref& path, const Content& old, const py::Ref& name, const py::Ref& id);

// Writes the entries: a pair as name + "=" + id + "\n", a line without "=" as it was.
void write_entries(const py::Ref& path, const std::vector<Entry>& entries);

// A failed file action: the console line `prefix` + " " + the error's text, then the host's
// error box with the error's text alone. The screen stays.
void report_failure(const py::Call& c, const py::Ref& session, const char* prefix, const py::Error& e);

}  // namespace imdb::favourites
