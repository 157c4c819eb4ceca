// Module resources over the table embedded at build time (resources/).
#include <cctype>
#include <cstdlib>

#include "resources/ResourceTable.h"
#include "windows.h"

namespace {

// Looks resources up in the embedded table by type and name and hands them out as plain pointers
// into that table. FindResourceA turns both arguments into a Key and returns the address of the
// matching entry as the handle. LoadResource and SizeofResource cast that handle back, so they
// need one that came from FindResourceA. Nothing is copied or allocated, so there is nothing to
// release.
bool equalNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// A resource name or type as given: a number (MAKEINTRESOURCE or "#123"), or a text.
struct Key {
  long id = -1;
  const char* text = nullptr;
};

// Sets either id or text, not both: "#12" gives id 12, while "#12a" and "#70000" (above 0xFFFF)
// stay texts.
Key keyOf(LPCSTR name) {
  Key k;
  if (IS_INTRESOURCE(name)) {
    k.id = static_cast<long>(reinterpret_cast<ULONG_PTR>(name));
  } else if (name[0] == '#' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    char* end = nullptr;
    const long id = std::strtol(name + 1, &end, 10);
    if (*end == 0 && id <= 0xFFFF) k.id = id;
    else k.text = name;
  } else {
    k.text = name;
  }
  return k;
}

bool matchesName(const EmbeddedResource& r, const Key& k) {
  if (k.text) return equalNoCase(r.name, k.text);
  // An entry with a negative id can be found by its name only.
  return r.id >= 0 && r.id == k.id;
}

}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  const Key n = keyOf(name);
  const Key t = keyOf(type);
  // Typed by number: the table knows types only as texts.
  if (!t.text) return nullptr;
  for (std::size_t i = 0; i < embeddedResourceCount; ++i) {
    const EmbeddedResource& r = embeddedResources[i];
    if (equalNoCase(r.type, t.text) && matchesName(r, n))
      return reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(&r));
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!resource) return nullptr;
  const auto* r = reinterpret_cast<const EmbeddedResource*>(resource);
  return const_cast<unsigned char*>(r->data);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!resource) return 0;
  return static_cast<DWORD>(reinterpret_cast<const EmbeddedResource*>(resource)->size);
}
