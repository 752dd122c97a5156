// The printer models the application drives, one PAPPL driver each.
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

// The seven models, in the order `drivers` lists them.
const CardModel* CardModels(int& count);
// Null for a driver name of no model.
const CardModel* FindCardModel(const char* driver);
