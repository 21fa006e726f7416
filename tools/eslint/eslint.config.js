// ESLint's settings for the program's JavaScript, run on the whole
// repository by scripts/format from its root with this file as its
// configuration.
import js from "@eslint/js";
import globals from "globals";

// Every page script is a function body: the engine runs it as an async
// function of one argument, `request` (JSON text), in the program's own
// script world of the page, with the shared module text_fields.js put before
// it. It may return at its top level, and sees the browser's globals.
const pageScript = {
  ecmaVersion: 2022,
  sourceType: "script",
  globals: {...globals.browser, request: "readonly"},
  parserOptions: {ecmaFeatures: {globalReturn: true}},
};

const rules = {
  "eqeqeq": "error",
  "no-var": "error",
  "prefer-const": "error",
  "no-undef": "error",
  "no-unused-vars": ["error", {vars: "all", args: "after-used", caughtErrors: "all"}],
  "no-shadow": "error",
  "no-implicit-globals": "error",
  "no-implied-eval": "error",
  "no-new-func": "error",
  "no-eval": "error",
  "no-param-reassign": "error",
  "no-use-before-define": ["error", {functions: false, classes: true, variables: true}],
  "no-unmodified-loop-condition": "error",
  "no-unreachable-loop": "error",
  "no-constant-binary-expression": "error",
  "no-self-compare": "error",
  "no-template-curly-in-string": "error",
  "curly": ["error", "multi-line"],
  "consistent-return": "error",
  "default-case-last": "error",
  "dot-notation": "error",
  "no-else-return": "error",
  "no-lonely-if": "error",
  "no-useless-concat": "error",
  "no-useless-return": "error",
  "object-shorthand": "error",
  "prefer-arrow-callback": "error",
  "prefer-template": "off",
  "radix": "error",
};

export default [
  js.configs.recommended,
  {
    files: ["resources/scripts/**/*.js"],
    languageOptions: pageScript,
    rules,
  },
  {
    // The shared module declares what the scripts after it use; it returns
    // nothing itself.
    files: ["resources/scripts/text_fields.js"],
    languageOptions: {parserOptions: {ecmaFeatures: {globalReturn: false}}},
  },
  {
    // The tools' own modules run on Node.
    files: ["tools/**/*.js", "tools/**/*.mjs"],
    languageOptions: {ecmaVersion: 2022, sourceType: "module", globals: {...globals.node}},
    rules,
  },
  {
    // Installed packages, and whatever a build or the tools' installs left.
    ignores: ["build*/**", "**/node_modules/**"],
  },
];
