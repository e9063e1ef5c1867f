/*
 * Posts the paths given at start-up to the program itself as one event, then reports on the
 * standard error both the paths left out and a failure of the posting.
 */
#include "app/CStartUpDocuments.h"

#include "toolbox/appleevents/OpenDocumentsEvent.h"

#include <cstdio>

std::vector<std::string> CStartUpDocuments::Post(const std::vector<std::string>& paths)
{
    std::vector<std::string> missing;
    if (paths.empty())
        return missing;
    OSErr err = toolbox::PostOpenDocumentsToSelf(paths, &missing);
    for (const std::string& path : missing)
        std::fprintf(stderr, "Quorvex: \"%s\" is not a file that can be opened\n", path.c_str());
    if (err != noErr)
        std::fprintf(stderr, "Quorvex: the files named cannot be opened (error %d)\n", int(err));
    return missing;
}
