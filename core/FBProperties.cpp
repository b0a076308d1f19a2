#include "core/FBProperties.h"

FBPropertiesRecord FBProperties;
