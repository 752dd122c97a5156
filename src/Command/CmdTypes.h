// Enumerations the printer command set shares with the job settings.
#pragma once

enum send_card_type_e {
    SEND_CARD_DEFAULT = 0,
};

enum card_type_e {
    CARD_TYPE_DEFAULT = 0,
};

enum print_type_e {
    PRINT_TYPE_NORMAL = 0,
    PRINT_TYPE_SPLIT = 1,
};

enum print_side_type_e {
    PRINT_SIDE_DEFAULT = 0,
};
