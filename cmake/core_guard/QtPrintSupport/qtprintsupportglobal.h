#pragma once
// Every QtPrintSupport header includes this one first; the core library must not.
#error "pirupo_core is logic without widgets or painting: move this code to pirupo_ui"
