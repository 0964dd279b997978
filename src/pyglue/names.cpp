// Names: attribute, item, method and global names given as C++ texts, turned into interned str.
//
// The rule that makes it safe: a text in this library's read-only data (a literal) never changes,
// so its address alone identifies it; any other text (a std::string's buffer, whose address may
// be reused for another text) is compared whole as well. Every slot and every entry of the cache
// of literals holds its own reference to its str, so a slot taken over by another name never
// leaves a caller with a dangling name: callers that call into the program hold the name for the
// call (the program may take its slot meanwhile).
#include "internal.h"

#include <cstdlib>
#include <cstring>
#include <link.h>
#include <new>
#include <string>
#include <unordered_set>

namespace py {

// Names come mostly as literals used again at every key press: each is made into an interned str
// once and kept in a table keyed by the text's address, where a slot taken by another name is
// simply replaced. Literals found once also go into a small cache of their own
// (detail::literal_names, looked up inline by pyglue.h).
namespace {
// Plain data, so that the table costs nothing when the module is loaded or unloaded (no
// constructor or destructor runs over its slots): `text` is a copy made with strdup.
struct NameSlot {
    const char* key = nullptr;
    char* text = nullptr;
    PyObject* value = nullptr;
    unsigned generation = 0;  // of the method names when `method` was last worked out
    bool method = false;      // a C++ method of some class has this name
    bool fixed = false;       // the text is in read-only data: its content cannot change
};
constexpr unsigned kNameBits = 12;
constexpr size_t kNameSlots = size_t{1} << kNameBits;
// One more than the slots an address can hash to: each address may use its slot and the next.
NameSlot name_slots[kNameSlots + 1];

// The names of the C++ methods of classes made with ClassBuilder, and a count of their changes,
// so that the name table knows when its flags are stale.
std::unordered_set<std::string> method_names;

bool is_method_name(const std::string& name) { return method_names.count(name) != 0; }

// The read-only segments of the library this code is linked into (its literals are there),
// found once from the program headers of the loaded objects.
struct ReadOnlyRanges {
    uintptr_t begin[4] = {};
    uintptr_t end[4] = {};
    int count = 0;
    bool holds(const char* text) const {
        const auto a = reinterpret_cast<uintptr_t>(text);
        for (int i = 0; i < count; ++i) {
            if (a >= begin[i] && a < end[i]) return true;
        }
        return false;
    }
};

int add_read_only_segments(dl_phdr_info* info, size_t, void* data) {
    auto* ranges = static_cast<ReadOnlyRanges*>(data);
    const auto self = reinterpret_cast<uintptr_t>(&name_slots);
    bool ours = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (ph.p_type == PT_LOAD && self >= start && self < start + ph.p_memsz) ours = true;
    }
    if (!ours) return 0;
    for (int i = 0; i < info->dlpi_phnum && ranges->count < 4; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W)) continue;
        ranges->begin[ranges->count] = info->dlpi_addr + ph.p_vaddr;
        ranges->end[ranges->count] = info->dlpi_addr + ph.p_vaddr + ph.p_memsz;
        ++ranges->count;
    }
    return 1;
}

const ReadOnlyRanges& read_only_ranges() {
    static const ReadOnlyRanges ranges = [] {
        ReadOnlyRanges r;
        dl_iterate_phdr(add_read_only_segments, &r);
        return r;
    }();
    return ranges;
}

inline bool slot_holds(const NameSlot& slot, const char* text) {
    return slot.key == text && (slot.fixed || std::strcmp(slot.text, text) == 0);
}

// The slow way of find_name: the name made and put into the first slot (the one there moves
// to the second). Kept out of line so that the lookup of a known name stays a few instructions.
[[gnu::noinline]] NameSlot* insert_name(const char* text, NameSlot* first) {
    if (!text) raise(PyExc_SystemError, "null name");
    PyObject* made = PyUnicode_InternFromString(text);
    if (!made) return nullptr;
    char* copy = strdup(text);
    if (!copy) throw std::bad_alloc();
    NameSlot* second = first + 1;
    PyObject* old = second->value;
    std::free(second->text);
    *second = *first;
    first->key = text;
    first->text = copy;
    first->value = made;
    first->generation = 0;
    first->fixed = read_only_ranges().holds(text);
    // A literal's str is kept for good: borrowed pointers to it from the cache of literals stay
    // valid when its slot is given to another name.
    if (first->fixed) Py_INCREF(made);
    if (old) detail::decref(old);
    return first;
}

// Two neighbouring slots per address (the one found last moves to the first), so that two
// names whose addresses meet in one slot do not push each other out at every call. A null
// text never matches a slot (their keys are never null once filled, and an empty slot
// has no value): it goes to insert_name, which raises.
inline NameSlot* find_name(const char* text) {
    const size_t h = static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) *
                                          0x9E3779B97F4A7C15ull) >> (64 - kNameBits));
    NameSlot* first = &name_slots[h];
    if (text && slot_holds(first[0], text)) return first;
    if (text && slot_holds(first[1], text)) return first + 1;
    return insert_name(text, first);
}
}  // namespace

detail::LiteralName detail::literal_names[size_t{1} << detail::kLiteralNameBits];
unsigned detail::method_generation = 1;

// A name found in the table: a literal goes into the cache of literal names as well.
static PyObject* remember_literal(const char* text, const NameSlot* slot) {
    if (slot->fixed) {
        // The entry borrows the str, which is kept for good.
        detail::LiteralName& e = detail::literal_name_entry(text);
        e.key = text;
        e.value = slot->value;
        e.generation = 0;
    }
    return slot->value;
}

Ref detail::name_slow(const char* text) {
    NameSlot* slot = find_name(text);
    if (!slot) {
        // Not UTF-8: made as str() makes texts, and not kept.
        PyErr_Clear();
        return py::str(text);
    }
    return Ref::borrow_or_null(remember_literal(text, slot));
}

// The slot of a method name, its flag (a C++ method of some class has this name) brought up
// to date; null for a text that is no UTF-8.
inline NameSlot* method_slot(const char* text) {
    NameSlot* slot = find_name(text);
    if (slot && slot->generation != detail::method_generation) {
        slot->method = is_method_name(slot->text);
        slot->generation = detail::method_generation;
    }
    return slot;
}

void detail::note_method_name(const std::string& name) {
    if (method_names.insert(name).second) ++detail::method_generation;
}

PyObject* detail::method_name(const char* text, bool& cxx_method) {
    LiteralName& e = literal_name_entry(text);
    if (text && e.key == text && e.generation == method_generation) {
        cxx_method = e.method;
        return e.value;
    }
    NameSlot* slot = method_slot(text);
    if (!slot) return nullptr;
    cxx_method = slot->method;
    if (slot->fixed) {
        remember_literal(text, slot);
        e.method = slot->method;
        e.generation = method_generation;
    }
    return slot->value;
}

// A literal of this library is made once, as the interned str the name table keeps for it
// (an equal str, as Python shares the constants of its code).
Ref str(const char* s) {
    if (!s) s = "";
    const detail::LiteralName& e = detail::literal_name_entry(s);
    if (e.key == s) return Ref::borrow_or_null(e.value);
    if (read_only_ranges().holds(s)) {
        if (NameSlot* slot = find_name(s)) return Ref::borrow_or_null(remember_literal(s, slot));
        PyErr_Clear();  // not UTF-8: made below, with its bytes escaped
    }
    return Ref::steal(PyUnicode_DecodeUTF8(s, static_cast<Py_ssize_t>(std::strlen(s)), "surrogateescape"));
}

Ref detail::interned(const char* text) {
    PyObject* s = PyUnicode_InternFromString(text);
    if (!s) throw_pending();
    return Ref::steal(s);
}

}  // namespace py
