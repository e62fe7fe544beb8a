let s = 1; /* the comment runs to the end
