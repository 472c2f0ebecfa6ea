namespace mova::c509 {}
