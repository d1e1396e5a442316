#pragma once
// The steps of one export as its progress callback hears them: each call names the step that
// starts and counts the ones done before it.
#include <string>

#include "export/glb_export.h"

namespace dodari {

struct ExportSteps {
    const GlbExportProgress& progress;
    int steps;
    int done = 0;
    void operator()(const std::string& what)
    {
        if (progress)
            progress(done, steps, what);
        ++done;
    }
};

} // namespace dodari
