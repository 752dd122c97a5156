#include "PrinterApp/Models.h"

#include <cstring>

namespace {

// Model 121 prints rewritable cards only: one side, no ribbon, no colour.
const CardModel kModels[] = {
    {"zavcp_120", "ZAVREN Vela 120", PRINTER_VELA, 300, true, true, "zv120.ppd"},
    {"zavcp_121", "ZAVREN Lyra 121", PRINTER_LYRA, 300, false, false, "zv121.ppd"},
    {"zavcp_122", "ZAVREN Mira 122", PRINTER_MIRA, 300, true, true, "zv122.ppd"},
    {"zavcp_123", "ZAVREN Nova 123", PRINTER_NOVA, 300, true, true, "zv123.ppd"},
    {"zavcp_240", "ZAVREN Orca 240", PRINTER_ORCA, 600, true, true, "zv240.ppd"},
    {"zavcp_241", "ZAVREN Pike 241", PRINTER_PIKE, 600, true, true, "zv241.ppd"},
    {"zavcp_350", "ZAVREN Hydra 350", PRINTER_HYDRA, 300, true, true, "zv350.ppd"},
};

}  // namespace

const CardModel* CardModels(int& count) {
    count = static_cast<int>(sizeof kModels / sizeof kModels[0]);
    return kModels;
}

const CardModel* FindCardModel(const char* driver) {
    for (const CardModel& model : kModels) {
        if (driver != nullptr && strcmp(model.driver, driver) == 0)
            return &model;
    }
    return nullptr;
}
