#include "TaskWait.h"
