#include "metadata/ImageMetaData.h"

// The destructor lives here so that the holders' types are complete where
// the shared pointers are released.
ImageMetaData::~ImageMetaData() = default;
