// Enumerations the printer command set shares with the job settings.
#pragma once

enum print_type_e {
    PRINT_TYPE_NORMAL = 0,
    PRINT_TYPE_SPLIT = 1,
};
