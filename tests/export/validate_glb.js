// Runs the Khronos glTF validator over one .glb and prints its report summary as one JSON object:
// {"errors": n, "warnings": n, "infos": n, "messages": [{"code", "severity", "message", "pointer"}]}
// Usage: node validate_glb.js MODULES_DIR FILE.glb
'use strict';
const fs = require('fs');
const path = require('path');
const [modules, file] = process.argv.slice(2);
const validator = require(path.resolve(modules, 'gltf-validator'));
const data = new Uint8Array(fs.readFileSync(file));
validator.validateBytes(data, {uri: path.basename(file), maxIssues: 0, writeTimestamp: false})
    .then((report) => {
        const i = report.issues;
        const names = ['error', 'warning', 'info', 'hint'];
        process.stdout.write(JSON.stringify({
            errors: i.numErrors,
            warnings: i.numWarnings,
            infos: i.numInfos,
            messages: i.messages.map((m) => ({
                code: m.code, severity: names[m.severity] || String(m.severity),
                message: m.message, pointer: m.pointer || ''
            }))
        }) + '\n');
    })
    .catch((e) => {
        process.stderr.write('validator failed: ' + e + '\n');
        process.exit(2);
    });
