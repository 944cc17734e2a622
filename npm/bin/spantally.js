#!/usr/bin/env node
// SPDX-FileCopyrightText: 2026 The spantally authors
// SPDX-License-Identifier: MIT
// spantally under Node.js: the WebAssembly program beside this file, run by
// Node's own WASI with the command line, the standard streams and the file
// system as they are. Only what Node documents as portable is used here, and
// never process.stdin: touching it makes a terminal's input non-blocking,
// and the program would see the end of its input at once.
'use strict';

// (Node.js 18 has no node:wasi without a flag, and its support has ended)
if (Number(process.versions.node.split('.')[0]) < 20) {
    process.stderr.write('\n?E- spantally needs Node.js 20 or later, not ' + process.version + '\n');
    process.exit(1);
}

// (node:wasi is marked experimental: nothing of Node's may reach stderr)
const emit = process.emitWarning;
process.emitWarning = function (warning, ...rest) {
    const type = typeof rest[0] === 'string' ? rest[0] : rest[0] && rest[0].type;
    if (type !== 'ExperimentalWarning')
        emit.call(process, warning, ...rest);
};

const fs = require('node:fs');
const path = require('node:path');
const { WASI } = require('node:wasi');

// The whole file system: on Windows each drive as /c, /d and so on; the
// program learns the current folder from PWD, in the system's own form.
function preopens() {
    if (process.platform !== 'win32')
        return { '/': '/' };
    const dirs = {};
    for (const letter of 'abcdefghijklmnopqrstuvwxyz') {
        const root = letter.toUpperCase() + ':\\';
        if (fs.existsSync(root))
            dirs['/' + letter] = root;
    }
    return dirs;
}

// In a folder since deleted there is no current folder to name: an empty
// one, which the program cannot enter, so that a relative report file name
// is refused, as a native program's is there, never written elsewhere.
function cwd() {
    try {
        return process.cwd();
    } catch (e) {
        return '';
    }
}

const wasi = new WASI({
    version: 'preview1',
    args: ['spantally', ...process.argv.slice(2)],
    env: { PWD: cwd() },
    preopens: preopens(),
    returnOnExit: true,
});
const wasm = fs.readFileSync(path.join(__dirname, '..', 'spantally.wasm'));
const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), wasi.getImportObject());
process.exitCode = wasi.start(instance);
