export default [1, 2, 3].length + 1;
