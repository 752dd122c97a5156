// The table of golden jobs: which model, which job options, which sides.
#pragma once

#include <string>
#include <vector>

struct GoldenJob {
    std::string name;  // also the file name of its committed listing
    int model;
    std::string options;  // as `lp -o` passes them to the filter
    bool landscape;
    int pages;  // 1: a front; 2: front and back
};

// Jobs that run as one test case, e.g. every mode of one ribbon on one model.
struct GoldenGroup {
    std::string name;
    std::vector<GoldenJob> jobs;
};

std::vector<GoldenGroup> GoldenGroups();
