// Enumerations the printer command set shares with the job settings.
#pragma once

enum card_type_e {
    CARD_TYPE_DEFAULT = 0,
};
