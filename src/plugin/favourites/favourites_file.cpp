// Reading and writing the favourites file; see favourites.h.
#include "favourites.h"

#include <fcntl.h>

namespace imdb::favourites {
namespace {

Entry parse_line(const py::Ref& line) {
    Entry entry;
    entry.line = line;
    py::Ref parts = line.call("rpartition", "=");
    if (parts.item(1).len() == 0) {
        entry.has_separator = false;
        entry.name = line.call("removesuffix", "\n").call("removesuffix", "\r");
        entry.id = py::str("");
    } else {
        entry.name = parts.item(0);
        entry.id = parts.item(2).call("strip");
    }
    return entry;
}

py::Ref entry_line(const py::Ref& name, const py::Ref& id) { return join({name, py::str("="), id, py::str("\n")}); }

py::Ref utf8(const py::Ref& text) { return text.call("encode", "utf-8"); }

}  // namespace

Content read(const py::Ref& path) {
    Content content;
    content.data = py::read_file(path, "rb");
    // Lines end at "\n" alone: a carriage return belongs to its line, so that a line without
    // "=" is written back exactly as it was.
    std::vector<py::Ref> pieces = content.data.call("decode", "utf-8").call("split", "\n").to_vector();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        if (last && pieces[i].len() == 0) break;  // the text after the final line end
        content.entries.push_back(parse_line(last ? pieces[i] : pieces[i] + py::str("\n")));
    }
    return content;
}

py::Ref pair_of(const Entry& entry) { return py::tuple({entry.name, entry.id}); }

void create_empty(const py::Ref& path) {
    py::Ref os = py::import("os");
    try {
        os.call("close", os.call("open", path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    } catch (const py::Error& e) {
        if (!e.matches(py::exc::FileExistsError)) throw;  // something is there already: it is read next
    }
}

void append_entry(const py::Ref& path, const Content& old, const py::Ref& name, const py::Ref& id) {
    py::Ref data = old.data;
    if (data.len() > 0 && !data.call("endswith", py::bytes("\n")).truthy()) data = data + py::bytes("\n");
    hostkit::replace_file_content(path, data + utf8(entry_line(name, id)));
}

void write_entries(const py::Ref& path, const std::vector<Entry>& entries) {
    std::vector<py::Ref> lines;
    for (const Entry& e : entries) lines.push_back(e.has_separator ? entry_line(e.name, e.id) : e.line);
    hostkit::replace_file_content(path, utf8(join(lines)));
}

void report_failure(const py::Call& c, const py::Ref& session, const char* prefix, const py::Error& e) {
    py::Ref text = hostkit::error_text(e);
    hostkit::console_line(py::str(prefix), {py::str(" "), text});
    py::Ref box = c.global("MessageBox");
    session.call("open", box, text, box.attr("TYPE_ERROR"));
}

}  // namespace imdb::favourites
