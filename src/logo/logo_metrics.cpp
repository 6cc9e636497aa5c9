/*
 * Labels a logo by its proportions and writes its measurements and file paths as JSON. The paths
 * object nests the same metrics object that is also dumped on its own, so a renamed key changes
 * both.
 */
#include "logo/logo_metrics.hpp"

namespace tovrin::logo {

// 1200 x 400 gives 3.0, a wordmark; 300 x 600 gives 0.5, tall.
const char* logo_kind_for_aspect(double aspect) {
    if (aspect >= 2.5) return "wordmark";
    if (aspect <= 0.6) return "tall";
    return "mark";
}

Json logo_metrics_to_json(const LogoMetrics& m) {
    Json j = Json::object();
    j["width"] = m.width;
    j["height"] = m.height;
    j["aspect"] = m.aspect;
    j["inkDensity"] = m.ink_density;
    j["meanColor"] = Json::array({m.mean_color[0], m.mean_color[1], m.mean_color[2]});
    j["kind"] = m.kind;
    j["hasAlpha"] = m.has_alpha;
    j["opaqueBackground"] = m.opaque_background;
    j["sourceWidth"] = m.source_width;
    j["sourceHeight"] = m.source_height;
    return j;
}

std::string logo_metrics_json(const LogoMetrics& m) { return logo_metrics_to_json(m).dump(); }

Json logo_paths_to_json(const LogoPaths& p) {
    Json j = Json::object();
    j["originalPath"] = p.original_path;
    j["printPath"] = p.print_path;
    // Without a knockout the key stays, with null.
    j["knockoutPath"] = p.knockout_path ? Json(*p.knockout_path) : Json(nullptr);
    j["metrics"] = logo_metrics_to_json(p.metrics);
    return j;
}

}  // namespace tovrin::logo
