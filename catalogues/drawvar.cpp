#include "catalogues/drawvar.h"

uint8_t* var_type_table = nullptr;
