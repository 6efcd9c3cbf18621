// The fault tests break file calls of their own process through the preloaded shim; without it they start
// themselves again with it.
#include "faultrun.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (dlsym(RTLD_DEFAULT, "faultshim_present") == nullptr) {
        if (std::getenv("FAULTSHIM_REEXEC") != nullptr) {
            std::fprintf(stderr, "the fault shim %s did not load\n", FAULTSHIM_PATH);
            return 1;
        }
        QByteArray preload = ShimPreload().toLocal8Bit();
        if (const char* before = std::getenv("LD_PRELOAD"); before != nullptr && *before != '\0')
            preload += ' ' + QByteArray(before);
        setenv("LD_PRELOAD", preload.constData(), 1);
        setenv("FAULTSHIM_REEXEC", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("execv");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
