// The front end's lint rules: typescript-eslint's recommended set over the
// sources and the tests, and the two rules of hooks. A missed dependency of
// an effect or a memo is a screen that shows stale data, so both hook rules
// are errors, not warnings.
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  {
    files: ["src/**/*.{ts,tsx}", "tests/**/*.{ts,tsx,mjs}"],
    extends: [tseslint.configs.recommended],
    plugins: { "react-hooks": reactHooks },
    rules: {
      // A leading underscore names what is unused on purpose: a parameter a
      // callback's shape demands, a field split off a record by a rest copy.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", ignoreRestSiblings: true }],
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
);
