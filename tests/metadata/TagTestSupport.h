#pragma once
// Helpers of the tag-store tests.
#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

#include "metadata/TiffDataCoreClass.h"

namespace tagtests {

// The texts of all values of a key, in order.
inline std::vector<QString> texts(const TiffDataCoreClass& s, const QString& key) {
  std::vector<QString> out;
  for (int i = 1; i <= s.ValueCount(key); ++i) out.push_back(s.Value(key, i).toQString());
  return out;
}

// A value list holding the given values.
inline ValueListRef listOf(std::initializer_list<TagValue> items) {
  return std::make_shared<ValueList>(items);
}

}  // namespace tagtests
