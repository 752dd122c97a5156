/*
 * Builds the model list once, on first use, from kModels, and answers both lookups from that one
 * list. Its strings and records stay in static storage, so callers may keep the pointers and free
 * nothing.
 */
#include "PrinterApp/Models.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// One driver per row of the model table, named after its number.
std::vector<CardModel> MakeModels() {
    // A deque keeps its strings in place as it grows.
    static std::deque<std::string> names;
    std::vector<CardModel> models;
    for (const ModelInfo& m : kModels) {
        const std::string number = std::to_string(m.number);
        // The records hold bare c_str() pointers, which a vector moving short strings as it grew
        // would leave dangling. A row numbered 70 gives "zavcp_70" and "zv70.ppd".
        names.push_back("zavcp_" + number);
        const char* driver = names.back().c_str();
        names.push_back(std::string("ZAVREN ") + m.name + " " + number);
        const char* description = names.back().c_str();
        names.push_back("zv" + number + ".ppd");
        const char* ppd = names.back().c_str();
        models.push_back({driver, description, static_cast<printer_e>(m.number),
                          static_cast<int>(m.baseDpi), m.duplexSides == 2, m.colour, ppd});
    }
    return models;
}

const std::vector<CardModel>& Models() {
    static const std::vector<CardModel> models = MakeModels();
    return models;
}

}  // namespace

const CardModel* CardModels(int& count) {
    count = static_cast<int>(Models().size());
    return Models().data();
}

const CardModel* FindCardModel(const char* driver) {
    // A null name matches no model, as strcmp must not see it.
    for (const CardModel& model : Models()) {
        if (driver != nullptr && strcmp(model.driver, driver) == 0)
            return &model;
    }
    return nullptr;
}
