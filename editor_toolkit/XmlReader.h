#pragma once
// A small, non-validating XML reader that cuts a writable text up in place.
//
// Names, attribute values and character data stay where they are in the
// caller's buffer and are terminated there, so the buffer must outlive the
// tree. Only the node records, attribute arrays, flags strings, the tables, a
// converted UTF-16 text and texts that had to move are allocated.
//
// Context: the editor parses its layout resource through it on the user
// interface thread when it opens; nothing here is shared between parses
// except read-only statics (the empty list, the empty string, the default
// entity texts).
//
// The rest of the system calls `parseXmlText` and `freeXmlTree` and reads the
// node fields directly. The other operations are the reader's building blocks;
// they are declared here so that they can be exercised on their own.

#include <cstddef>
#include <cstdint>

/// Flag of a node or attribute: the text (or value) is a buffer of its own.
constexpr uint16_t kXmlTextOwned = 0x40;
/// Flag of a node or attribute: the name is a buffer of its own (the parser never sets it).
constexpr uint16_t kXmlNameOwned = 0x80;

/// One element of a parsed document.
struct XmlNode
{
    char* name;          ///< element name in the parsed text; null only in a document record before its first element
    char** attributes;   ///< name 1, value 1, ..., null, flags string; `xmlEmptyList` when there are none
    char* text;          ///< character data directly inside, decoded; the shared empty string when none
    uint32_t offset;     ///< length of the parent's text where this element begins
    XmlNode* next;       ///< next element of the same name under the same parent
    XmlNode* sibling;    ///< first element of the next name group (set on each group's first element)
    XmlNode* ordered;    ///< next sibling element in document order
    XmlNode* child;      ///< first child element in document order
    XmlNode* parent;     ///< parent element; null for the root element
    uint16_t flags;      ///< kXmlTextOwned, kXmlNameOwned
};

/// The document record; its leading XmlNode is the root element itself.
struct XmlRoot : XmlNode
{
    XmlNode* current;            ///< element receiving content; the record until the root opens, null once it closed
    char* sourceText;            ///< the text as handed to parseXmlText
    int32_t sourceLength;        ///< kept for a source owned by the record; parseXmlText leaves it 0
    char* convertedText;         ///< UTF-8 buffer made from UTF-16 input (owned), else null
    char* workStart;             ///< first byte of the text being parsed
    char* workEnd;               ///< one past the last byte of the text being parsed
    char** entities;             ///< (name with its ';', replacement) pairs, null-terminated
    char*** attributeDefaults;   ///< per element: name, (attribute, default or null, type code) triples, null
    char*** instructions;        ///< per target: target, texts, null, position string of '<' / '>'
    uint16_t standalone;         ///< 1 when the XML declaration says standalone "yes"
    char errorText[128];         ///< "[error near line %d]: ..." or empty after a successful parse
    size_t entityBudget;         ///< bytes that entity replacement may still insert in this document
};

/// Bytes that entity replacement may insert over a whole document. Nested
/// entities otherwise expand exponentially; a reference beyond the budget is
/// left as it stands.
constexpr size_t kXmlEntityBudget = size_t(1) << 20;

/// The shared empty list (one null pointer): never freed, never written.
extern char* xmlEmptyList[1];

/// Parses `length` bytes of a writable text in place (no terminator needed:
/// the last byte is remembered and replaced by NUL). Never returns null; parse
/// errors are in `errorText`. The text must stay alive until freeXmlTree.
/// When memory runs out it frees what it built and throws std::bad_alloc.
XmlRoot* parseXmlText(char* text, size_t length);

/// Frees the node, its descendants and the siblings after it in document
/// order; for a document record (no parent) also its tables and converted
/// text. Never frees anything of the caller's text. Null does nothing.
void freeXmlTree(XmlNode* node);

// ---- building blocks of the parser ----

/// A zeroed record with the default entity table and empty lists.
XmlRoot* newXmlDocument();
/// Converts UTF-16 (first byte 0xFE big-endian, 0xFF little-endian) to UTF-8.
/// Returns a malloc'ed buffer (null when nothing was converted) and its length.
char* convertUtf16ToUtf8(const char* text, size_t length, size_t* outLength);
/// Links `node` under `parent` at `offset`: document order, name groups, same-name chains.
void insertXmlNode(XmlNode* node, XmlNode* parent, uint32_t offset);
/// Creates a node with `name` and inserts it under `parent`.
XmlNode* addXmlChild(XmlNode* parent, char* name, uint32_t offset);
/// Opens an element below the current one (or names the record when no root is open yet).
void openXmlTag(XmlRoot* root, char* name, char** attributes);
/// Closes the current element when `name` matches it; false after setting the error.
bool closeXmlTag(XmlRoot* root, const char* name, const char* position);
/// Appends `length` bytes of character data at `text`, decoded with `mode`, to the current element.
void addXmlCharacterData(XmlRoot* root, char* text, size_t length, char mode);
/// Decodes a terminated text in place; returns it, or a new malloc'ed buffer
/// when it had to grow. Modes: '&' character data, 'c' CDATA, ' ' attribute
/// value (CDATA or undeclared), '*' other declared attribute types, '%'
/// entity value. `budget` (may be null: unlimited) limits entity growth.
char* decodeXmlText(char* text, char** entities, char mode, size_t* budget);
/// Reads the internal subset of a document type declaration; false when an error was recorded.
bool parseXmlDoctype(XmlRoot* root, char* text, size_t length);
/// True when `value` refers back to the entity `name` through the table.
bool checkXmlEntity(const char* name, const char* value, char** entities);
/// Records a processing instruction (or the standalone flag of the XML declaration).
void parseXmlInstruction(XmlRoot* root, char* text, size_t length);
/// Writes "[error near line %d]: " + message (printf-style) into errorText; returns the record.
XmlRoot* setXmlError(XmlRoot* root, const char* position, const char* message, ...)
    __attribute__((format(printf, 3, 4)));
/// Frees an attribute list with its owned names and values; null and xmlEmptyList do nothing.
void freeXmlAttributes(char** list);
/// Marks the node's text as a buffer of its own.
void setXmlTextOwned(XmlNode* node);
