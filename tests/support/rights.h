#pragma once
// A case about file permissions cannot happen where the rights ignore them
// (root): it skips there, except in CI's run as an ordinary user
// (VELTO_PERMISSION_RUN set, scripts/test-as-user.sh), where it must run and
// a skip is a failure.
#include <QtTest>

#define VELTO_SKIP_WHERE_RIGHTS_IGNORED(reason)                                                                        \
    do {                                                                                                               \
        if (qEnvironmentVariableIsSet("VELTO_PERMISSION_RUN"))                                                         \
            QFAIL("run as a user, yet: " reason);                                                                      \
        QSKIP(reason);                                                                                                 \
    } while (false)
