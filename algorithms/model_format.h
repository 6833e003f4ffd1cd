// The one rule that tells a model file's format from its name, followed by
// every reader and writer of model files (readModel included): the last
// three characters, in any letter case, are fis, txt, fll (fuzzylite's
// language) or fcl (IEC 61131-7). No full stop is needed, as readModel has
// always read them; readModel itself reads FIS and TXT alone.
#ifndef TSK_ALGORITHMS_MODEL_FORMAT_H
#define TSK_ALGORITHMS_MODEL_FORMAT_H

#include <string_view>

#include "ascii.h"

enum class ModelFormat { None, Fis, Txt, Fll, Fcl };

constexpr ModelFormat model_format(std::string_view path) {
  if (path.size() < 3) return ModelFormat::None;
  const std::string_view extension = path.substr(path.size() - 3);
  if (same_ascii_text(extension, "fis")) return ModelFormat::Fis;
  if (same_ascii_text(extension, "txt")) return ModelFormat::Txt;
  if (same_ascii_text(extension, "fll")) return ModelFormat::Fll;
  if (same_ascii_text(extension, "fcl")) return ModelFormat::Fcl;
  return ModelFormat::None;
}

#endif
