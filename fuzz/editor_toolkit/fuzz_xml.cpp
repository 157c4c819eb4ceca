// libFuzzer target for the XML reader: any bytes, parsed in place from a heap
// buffer of exactly their size, then the tree is walked and freed. Under
// AddressSanitizer any read or write outside the buffer, any leak and any
// broken link shows.
#include "editor_toolkit/XmlReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads every text and checks the links of every element, without recursion.
void walk(const XmlRoot* root)
{
    check(std::memchr(root->errorText, 0, sizeof root->errorText) != nullptr);
    if (!root->name)
        return;
    const XmlNode* n = root;
    while (n) {
        volatile size_t touched = std::strlen(n->name) + std::strlen(n->text);
        char** list = n->attributes;
        size_t count = 0;
        for (; list[2 * count]; ++count)
            touched = touched + std::strlen(list[2 * count]) + std::strlen(list[2 * count + 1]);
        if (count)
            check(std::strlen(list[2 * count + 1]) == count);
        (void)touched;
        for (const XmlNode* same = n->next; same; same = same->next)
            check(std::strcmp(same->name, n->name) == 0 && same->parent == n->parent);
        if (n->ordered)
            check(n->ordered->parent == n->parent && n->ordered->offset >= n->offset);
        if (n->child) {
            check(n->child->parent == n);
            n = n->child;
            continue;
        }
        while (n && !n->ordered)
            n = n->parent;
        if (n)
            n = n->ordered;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
    if (size)
        std::memcpy(buffer.get(), data, size);
    XmlRoot* root = parseXmlText(buffer.get(), size);
    walk(root);
    freeXmlTree(root);
    return 0;
}
