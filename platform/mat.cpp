// libmat: listed as needed by every module, which calls nothing in it.
