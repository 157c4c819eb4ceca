// Library-internal calls between the entry glue and the module state.
#pragma once

#include "DigiExt.h"

/// The resource file opened by the open procedure (null when closed).
void SetPlugInResourceFile(DigiExtResFile file);
