// The printer models the application drives, one PAPPL driver for each row of the model
// table.
#pragma once

#include <string>

#include "Job/JobInfo.h"

struct CardModel {
    const char* driver;       // PAPPL driver name
    const char* description;  // make and model
    printer_e number;
    int dpi;
    bool duplex;
    bool colour;
    const char* ppd;  // the filter's PPD of the model
};

// The models in the table's order, which `drivers` lists them in.
const CardModel* CardModels(int& count);
// Null for a driver name of no model.
const CardModel* FindCardModel(const char* driver);
