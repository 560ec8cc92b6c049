#include "editor/EditorCore.h"
