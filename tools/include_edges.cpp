// Build check: every #include of the tree against the allowed-edges table.
//
//   include_edges ROOT TABLE
//
// ROOT is the source tree, TABLE the file holding the "```edges" block
// (ARCHITECTURE.md). Prints one line per include along an edge the table
// does not allow, and exits 1 when there is any (2 when the table cannot be
// read). CTest runs it on the tree as tools.include_edges.
#include <cstdio>
#include <iostream>

#include "tools/IncludeEdges.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: include_edges ROOT TABLE\n");
    return 2;
  }
  return include_edges::checkTree(argv[1], argv[2], std::cout);
}
