// GoogleTest and GoogleMock, for the test programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
