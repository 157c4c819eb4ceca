// The system's JSON trees: a parser from text to a tree of JSONItem nodes, a
// printer from tree to text (formatted or compact), and the operations that
// build, search and free trees. Every text is single-byte; member names are
// looked up without regard to (ASCII) case, the first of two equal names
// winning. Nodes and texts live on the C heap: free printed texts with free,
// trees with jsonDelete. Functions keep no state; separate trees may be used
// on separate threads. Numbers are read and written with '.' as the decimal
// point whatever the process locale.
#pragma once

#include <cstdint>

/// Kinds of JSON values.
enum JSONType : int32_t {
  kJSONFalse = 0,
  kJSONTrue = 1,
  kJSONNull = 2,
  kJSONNumber = 3,
  kJSONString = 4,
  kJSONArray = 5,
  kJSONObject = 6,
};

/// One node of a tree. Siblings form a doubly linked list; a container holds
/// only its first child and owns all of them.
struct JSONItem {
  JSONItem* next;      ///< next sibling, null for the last
  JSONItem* prev;      ///< previous sibling, null for the first
  JSONItem* child;     ///< first element of an array, first member of an object
  int32_t type;        ///< JSONType
  char* stringValue;   ///< owned text of a string item
  int32_t intValue;    ///< number truncated toward zero and saturated to 32 bits; 1 for true
  double numberValue;  ///< value of a number item (finite when parsed)
  char* name;          ///< owned member name when the item is a member of an object
};

/// Deepest nesting of arrays and objects the parser accepts; deeper text fails.
constexpr int kJSONMaxDepth = 256;

// --- Parsing and printing ---------------------------------------------------------

/// A new tree of the value at the start of `text` (after bytes 1..32), or null
/// when there is none, it is not valid, or a number in it is not finite. Text
/// after the value is ignored. Null text gives null.
JSONItem* jsonParse(const char* text);
/// The formatted text of `item` (tabs and line feeds), or null when memory ran out.
char* jsonPrint(const JSONItem* item);
/// The compact text of `item`, or null when memory ran out.
char* jsonPrintCompact(const JSONItem* item);
/// The text of `item` printed at nesting `depth`, formatted or compact.
char* jsonPrintValue(const JSONItem* item, int depth, bool formatted);

// --- Building ---------------------------------------------------------------------

/// A zeroed node, or null when memory ran out.
JSONItem* jsonNewItem();
JSONItem* jsonCreateObject();
JSONItem* jsonCreateArray();
/// A string item holding its own copy of `text`.
JSONItem* jsonCreateString(const char* text);
/// A number item. A non-finite number prints as null.
JSONItem* jsonCreateNumber(double number);
/// Appends `item` as the last element; nothing when either is null.
void jsonAddItemToArray(JSONItem* array, JSONItem* item);
/// Names `item` with a copy of `name` and appends it as the last member
/// (members of the same name are not looked for); nothing when either is null.
void jsonAddItemToObject(JSONItem* object, const char* name, JSONItem* item);
/// Links `item` as the next sibling of `previous`.
void jsonLinkAfter(JSONItem* previous, JSONItem* item);
/// A heap copy of `text` (null for null or when memory ran out).
char* jsonDuplicateText(const char* text);

// --- Reading and freeing ----------------------------------------------------------

/// The first member of `object` whose name equals `name` ignoring case, or null.
JSONItem* jsonGetObjectItem(const JSONItem* object, const char* name);
/// The number of children of a container (0 for null).
int jsonGetArraySize(const JSONItem* container);
/// Child number `index` from 0 (the first for a negative index), or null past the end.
JSONItem* jsonGetArrayItem(const JSONItem* container, int index);
/// Unlinks the first child and returns it without siblings, or null when empty.
JSONItem* jsonDetachFirstItem(JSONItem* container);
/// 0 when both texts are equal after lowering each ASCII letter, else the
/// difference of the first differing lowered bytes; 0 for two nulls, 1 for one.
int jsonCompareNoCase(const char* a, const char* b);
/// Frees `item`, every sibling after it and all their children and texts.
void jsonDelete(JSONItem* item);
