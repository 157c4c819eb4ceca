// The module's resources, embedded at build time from the files of this
// folder by tools/embed_resources: a file "name.type" becomes the resource
// `name` of type `type`; a name made of digits only is also that resource
// number (101.png is resource 101 of type "png").
#pragma once

#include <cstddef>

struct EmbeddedResource {
  const char* name;           ///< file name before its last '.'
  long id;                    ///< the number a digits-only name gives, else -1
  const char* type;           ///< file name after its last '.'
  const unsigned char* data;  ///< the file's bytes, followed by one NUL
  std::size_t size;           ///< the file's length
};

/// Every embedded resource, in file-name order.
extern const EmbeddedResource embeddedResources[];
extern const std::size_t embeddedResourceCount;
