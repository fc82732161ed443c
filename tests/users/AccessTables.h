#pragma once

// The access tables of these tests come from the shared schema helpers.
#include "testsupport/SchemaTables.h"
