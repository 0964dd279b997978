// The temporary picture folder "/tmp/zelimdb": where the details and person screens put the
// pictures they download (the guide screen makes it, the details screen empties and makes it
// again, the guide's exit removes it).
//
// It lies in the shared, sticky /tmp, where anybody may put a name first. Once a folder of our
// own, readable by us alone, stands at the name, nobody else can remove or replace it; until
// then anything may be planted there (a link into another folder above all). So the folder is
// never taken on trust: it is checked before every file is written into it.
#pragma once
#include "pyglue.h"

namespace imdb::pictures {

constexpr const char* kFolder = "/tmp/zelimdb";

// Makes sure a folder of our own, mode 0700, stands at the name: anything else there (a link,
// a file, a folder of another user) is removed without following it and the folder made
// anew, a few times over when the name is taken again meanwhile. Returns an empty text on
// success, else why it could not be had.
std::string make_own_folder(const py::Ref& os, const py::Ref& shutil);

// Raises OSError unless the folder of `file` is the picture folder standing as a folder of our
// own, mode 0700, or is another folder altogether (the caller's own choice). Called before a
// file is written there, so nothing is ever written through something planted at the name.
void require_own_folder(const py::Ref& file);

}  // namespace imdb::pictures
