// SPDX-License-Identifier: MIT
#pragma once

class HolderRegistry;
class MyApp;

// Registers the root's shared state holders, in order, each with its creation function.
void registrarHolders(HolderRegistry &holders, MyApp &app);
