/*
 * Turns the shape of a model, one evaluated point or a linearization into a single line of JSON,
 * without a closing line end. With TSK_HAVE_JSON the writers fill an ordered_json object, which
 * keeps keys in the order they are set, and dump it. Without it the same functions exist but
 * return empty strings, so json_available() has to be asked before a result is used.
 */
#include "cli/json.h"

#ifdef TSK_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace cli {

// Defined outside the #ifdef, so that code naming it links in both builds.
const char kNoJson[] = "--json: this tsk was built without JSON support (nlohmann-json)";

#ifdef TSK_HAVE_JSON

namespace {

using Json = nlohmann::ordered_json;

// names and values must both hold at least count entries, as nothing is checked here. A repeated
// name keeps its first place but takes the last value, because the key is set again.
Json object_of(const std::vector<std::string>& names, const double* values, std::size_t count) {
  Json object = Json::object();
  for (std::size_t k = 0; k < count; ++k) object[names[k]] = values[k];
  return object;
}

Json variables_of(const std::vector<ShownVariable>& variables) {
  Json list = Json::array();
  for (const ShownVariable& v : variables) {
    Json variable = Json::object();
    variable["name"] = v.name;
    variable["range"] = {v.min, v.max};
    // A count of 0 or more marks an output and is written even when it is 0; a negative one marks
    // an input, which gets its membership functions by type instead.
    if (v.rules >= 0) {
      variable["rules"] = v.rules;
    } else {
      Json functions = Json::object();
      for (const auto& count : v.functions) functions[count.first] = count.second;
      variable["functions"] = functions;
    }
    list.push_back(variable);
  }
  return list;
}

}  // namespace

bool json_available() { return true; }

std::string json_shape(const std::string& name, const ModelShape& shape) {
  Json result = Json::object();
  result["model"] = name;
  result["kind"] = shape.kind;
  result["inputs"] = variables_of(shape.inputs);
  result["outputs"] = variables_of(shape.outputs);
  // Both branches are made Json because the conditional needs one common type; the report is
  // written only when the model is refused.
  result["refused"] = shape.refused ? Json(shape.report) : Json(nullptr);
  // The -1 keeps the text on one line. With replace, bytes that are not valid UTF-8, say in a
  // name, become U+FFFD; the default handler would throw.
  return result.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_point(const std::vector<std::string>& input_names, const double* x, std::size_t n,
                       const std::vector<std::string>& output_names, const double* y,
                       std::size_t m) {
  Json point = Json::object();
  point["inputs"] = object_of(input_names, x, n);
  point["outputs"] = object_of(output_names, y, m);
  return point.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_linearization(const ModelNames& names, const std::vector<double>& point,
                               const std::vector<std::vector<double>>& a,
                               const std::vector<std::vector<double>>& b,
                               const std::vector<double>& y0) {
  Json result = Json::object();
  result["point"] = object_of(names.inputs, point.data(), point.size());
  result["outputs"] = names.outputs;
  result["A"] = a;
  result["B"] = b;
  // Keeps one value per row of A, so y0 must hold at least a.size() values; any beyond that are
  // dropped.
  result["y0"] = std::vector<double>(y0.begin(), y0.begin() + static_cast<long>(a.size()));
  return result.dump(-1, ' ', false, Json::error_handler_t::replace);
}

#else

bool json_available() { return false; }

std::string json_point(const std::vector<std::string>&, const double*, std::size_t,
                       const std::vector<std::string>&, const double*, std::size_t) {
  return std::string();
}

std::string json_shape(const std::string&, const ModelShape&) { return std::string(); }

std::string json_linearization(const ModelNames&, const std::vector<double>&,
                               const std::vector<std::vector<double>>&,
                               const std::vector<std::vector<double>>&,
                               const std::vector<double>&) {
  return std::string();
}

#endif

}  // namespace cli
